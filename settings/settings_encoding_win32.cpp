#include "settings/settings_encoding.h"

#include <windows.h>

#include "settings/settings_file.h"
#include "platform/win32/wide_text.h"

namespace sb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr UINT kChineseCodePage = 936;

// The system's ANSI code page when it can spell the file's section and key
// (Chinese Windows: 936). Elsewhere (1252 has no 设置) the file is in code
// page 936 all the same: the bytes the board always wrote, readable on any
// system, where the ANSI code page would turn the names into "??" and never
// find them again.
UINT file_code_page() {
  static const UINT code_page = [] {
    const std::wstring names =
        win32::widen(std::string(kSettingsSection) + std::string(kDeviceKey));
    BOOL lossy = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, names.data(),
                          static_cast<int>(names.size()), nullptr, 0, nullptr, &lossy);
    return lossy ? kChineseCodePage : ::GetACP();
  }();
  return code_page;
}

std::string convert(std::string_view text, UINT from, UINT to) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide_length = ::MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0);
  if (wide_length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(from, 0, text.data(), size, wide.data(), wide_length);
  const int length =
      ::WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(to, 0, wide.data(), wide_length, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace

std::string settings_text_from_file(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return std::string(bytes);
  return convert(bytes, file_code_page(), CP_UTF8);
}

std::string settings_text_to_file(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return std::string(text);
  return convert(text, CP_UTF8, file_code_page());
}

std::string_view settings_new_line() { return "\r\n"; }

}  // namespace sb
