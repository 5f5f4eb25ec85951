#include "platform/executable_directory.h"

#include <windows.h>

#include <string>

namespace sb {

std::filesystem::path executable_directory() {
  // Wide throughout: the folder may have Chinese letters in its name. The
  // buffer grows until the whole path fits (long paths exceed MAX_PATH).
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer).parent_path();
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool enter_directory(const std::filesystem::path& dir) {
  return ::SetCurrentDirectoryW(dir.c_str()) != 0;
}

}  // namespace sb
