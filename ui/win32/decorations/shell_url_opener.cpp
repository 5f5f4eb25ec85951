/*
 * Converts the address to wide characters and leaves it to the Windows shell to pick the program
 * that opens it.
 */
#include "ui/win32/decorations/shell_url_opener.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include "ui/win32/win32_text.h"

namespace sb {

void ShellUrlOpener::open_url(const std::string& address) {
  const std::wstring file = widen(address);
  ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace sb
