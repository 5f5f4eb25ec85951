// Web and chat links: what is handed to the URL handler, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/links_config.h"
#include "ui/decorations/links.h"

namespace sb {
namespace {

// Keeps each address in call order and opens nothing, so repeats and empty strings stay visible.
struct RecordingOpener : UrlOpener {
  void open_url(const std::string& a) override { opened.push_back(a); }
  std::vector<std::string> opened;
};

TEST(SiteButton, OpensPortalThenDownloadPageOnEveryClick) {
  RecordingOpener opener;
  on_site_button_clicked(opener);
  on_site_button_clicked(opener);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{kPortalStartUrl, kDownloadPageUrl,
                                                     kPortalStartUrl, kDownloadPageUrl}));
}

// The handler gets a function, not a string, so the text is read at each press and the clear() in
// between takes effect.
TEST(ChatBadge, OpensTheLabelTextAsItIsNowEvenWhenEmpty) {
  std::string text = kChatLink;
  RecordingOpener opener;
  on_chat_badge_pressed(opener, [&] { return text; });
  text.clear();
  on_chat_badge_pressed(opener, [&] { return text; });
  on_chat_badge_pressed(opener, {});  // no label at all counts as empty
  EXPECT_EQ(opener.opened, (std::vector<std::string>{kChatLink, "", ""}));
}

TEST(LinksConfig, AddressesHaveTheirFixedForms) {
  const std::string portal = kPortalStartUrl, download = kDownloadPageUrl, chat = kChatLink;
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(portal.rfind("https://", 0), 0u);
  const auto query = portal.find("/?");
  ASSERT_NE(query, std::string::npos);
  EXPECT_EQ(portal.find('/', 8), query);                  // path "/"
  EXPECT_EQ(portal.find('=', query), std::string::npos);  // bare referral tag
  // The two characters of "/?" must be followed by at least one more.
  EXPECT_GT(portal.size(), query + 2);
  EXPECT_EQ(download.rfind("http://", 0), 0u);
  EXPECT_EQ(download.find_first_of("/?", 7), std::string::npos);  // host only
  EXPECT_EQ(chat, std::string("tencent://Message/?Uin=") + kChatAccount);
  EXPECT_EQ(std::string(kChatAccount).find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace sb
