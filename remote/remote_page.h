// The phone page (page/remote.html), embedded in the program as an
// AssetBlob like the other assets. Plain HTML, CSS and script, no framework,
// in Chinese; it reads the secret from its address's fragment (#k=...) and
// sends it as "Authorization: Bearer ..." with every request.
//
// Thread rules: the bytes live for the whole process; safe from any thread.
#pragma once

#include <string_view>

namespace sb {

std::string_view remote_page();

}  // namespace sb
