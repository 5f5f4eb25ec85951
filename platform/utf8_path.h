// Paths from and to UTF-8 text. Texts in the program are UTF-8; a narrow
// std::string given to std::filesystem::path is read in the C library's
// code page on Windows, which mangles 配置.ini, so names go through char8_t.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sb {

inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string path_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace sb
