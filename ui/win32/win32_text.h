// UTF-8 (the form's and the logic's text) to and from UTF-16 (the wide Win32
// calls). Invalid input gives what the system conversion makes of it. And
// the height a text takes wrapped to a width, for lines that grow with it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace sb {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// The pixels `text` takes in `font`, word-wrapped as a STATIC (SS_LEFT)
// wraps it to `width`, measured on `window`'s display.
int wrapped_text_height(HWND window, HFONT font, const std::wstring& text, int width);

}  // namespace sb
