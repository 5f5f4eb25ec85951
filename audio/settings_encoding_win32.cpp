/*
 * Converts settings text between the system's ANSI code page in the file and UTF-8 in memory, by
 * way of UTF-16, which the Win32 calls have on one side. Text that starts with a UTF-8 byte order
 * mark passes unchanged both ways, mark included, so it goes back to the file in the encoding it
 * came in.
 */
#include "audio/settings_encoding.h"

#include <windows.h>

namespace sb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string convert(std::string_view text, UINT from, UINT to) {
  // MultiByteToWideChar reports a length of 0 as an error, so empty text is answered before it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Each conversion is called twice, first without a buffer to learn the length. Under code page
  // 1252 the byte E9 gives one wide unit, then the two UTF-8 bytes C3 A9.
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
  return convert(bytes, CP_ACP, CP_UTF8);
}

std::string settings_text_to_file(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return std::string(text);
  return convert(text, CP_UTF8, CP_ACP);
}

std::string_view settings_new_line() { return "\r\n"; }

}  // namespace sb
