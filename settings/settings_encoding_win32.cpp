#include "settings/settings_encoding.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/win32/wide_text.h"
#include "settings/settings_encoding_win32.h"
#include "settings/settings_file.h"

namespace sb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr UINT kChineseCodePage = 936;

// The system's ANSI code page when it can spell the file's section and key
// (Chinese Windows: 936; the UTF-8 code page spells everything). Elsewhere
// (1252 has no 设置) the file is in code page 936 all the same: the bytes
// the board always wrote, readable on any system, where the ANSI code page
// would turn the names into "??" and never find them again.
UINT file_code_page(UINT ansi) {
  if (ansi == CP_UTF8) return ansi;
  const std::wstring names = win32::widen(std::string(kSettingsSection) + kDeviceKey);
  BOOL lossy = FALSE;
  const int length =
      ::WideCharToMultiByte(ansi, WC_NO_BEST_FIT_CHARS, names.data(),
                            static_cast<int>(names.size()), nullptr, 0, nullptr, &lossy);
  return length <= 0 || lossy ? kChineseCodePage : ansi;
}

// The text in `from` as `to`; nullopt when `strict` and the bytes are not
// valid in `from`. Otherwise what cannot be read becomes U+FFFD, and what
// `to` cannot spell its default character.
std::optional<std::string> convert(std::string_view text, UINT from, UINT to, bool strict) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int wide_length = ::MultiByteToWideChar(from, flags, text.data(), size, nullptr, 0);
  if (wide_length <= 0) return strict ? std::nullopt : std::optional<std::string>(std::string());
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  ::MultiByteToWideChar(from, flags, text.data(), size, wide.data(), wide_length);
  const int length =
      ::WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(to, 0, wide.data(), wide_length, out.data(), length, nullptr, nullptr);
  return out;
}

// Whether a line of the UTF-8 text opens the section [设置].
bool has_settings_section(std::string_view text) {
  constexpr std::string_view blanks = " \t\r";
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    const std::size_t open = line.find_first_not_of(blanks);
    const std::size_t close = line.rfind(']');
    if (open == std::string_view::npos || line[open] != '[' || close == std::string_view::npos ||
        close < open)
      continue;
    line = line.substr(open + 1, close - open - 1);
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos) continue;
    if (line.substr(first, line.find_last_not_of(blanks) - first + 1) == kSettingsSection)
      return true;
  }
  return false;
}

}  // namespace

namespace win32 {

std::string settings_text_from_file(std::string_view bytes, unsigned ansi_code_page) {
  if (bytes.starts_with(kByteOrderMark)) return std::string(bytes);
  const UINT first = file_code_page(ansi_code_page);
  std::optional<std::string> clean;
  const UINT order[] = {first, CP_UTF8, kChineseCodePage};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    const UINT code_page = order[i];
    if (i > 0 && code_page == first) continue;  // tried first
    auto text = convert(bytes, code_page, CP_UTF8, true);
    if (!text) continue;
    if (has_settings_section(*text)) return *std::move(text);
    if (!clean) clean = std::move(text);
  }
  if (clean) return *std::move(clean);
  return *convert(bytes, first, CP_UTF8, false);
}

std::string settings_text_to_file(std::string_view text, unsigned ansi_code_page) {
  if (text.starts_with(kByteOrderMark)) return std::string(text);
  return *convert(text, CP_UTF8, file_code_page(ansi_code_page), false);
}

}  // namespace win32

std::string settings_text_from_file(std::string_view bytes) {
  return win32::settings_text_from_file(bytes, ::GetACP());
}

std::string settings_text_to_file(std::string_view text) {
  return win32::settings_text_to_file(text, ::GetACP());
}

std::string_view settings_new_line() { return "\r\n"; }

}  // namespace sb
