// The board's outside addresses, kept in one place.
//
// tools/make_repertoire.py reads this file too (the contact code picture
// encodes kPortalStartUrl), so a change here needs the pictures regenerated.
// Addresses live under domains reserved for examples.
#pragma once

namespace sb {

// The portal's start page: https, path "/", and the referral tag alone as
// its query (a bare word, no key and no '=').
constexpr char kPortalStartUrl[] = "https://portal.example.com/?qinglanstudio";

// The download page on a file-hosting service: http, host only.
constexpr char kDownloadPageUrl[] = "http://qinglan.download.example.net";

// The support chat account, and the chat client's link that opens a
// conversation with it.
constexpr char kChatAccount[] = "800012345";
constexpr char kChatLink[] = "tencent://Message/?Uin=800012345";

}  // namespace sb
