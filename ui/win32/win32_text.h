// UTF-8 (the form's and the logic's text) to and from UTF-16 (the wide Win32
// calls). Invalid input gives what the system conversion makes of it.
#pragma once

#include <string>
#include <string_view>

namespace sb {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace sb
