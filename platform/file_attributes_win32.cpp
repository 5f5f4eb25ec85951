#include "platform/file_attributes.h"

#include <windows.h>

namespace sb {
namespace {

// Hidden and nothing else: read-only, system and archive are cleared.
class Win32FileAttributes final : public FileAttributes {
 public:
  void set_hidden_only(const std::filesystem::path& file) override {
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
};

}  // namespace

FileAttributes& platform_file_attributes() {
  static Win32FileAttributes attributes;
  return attributes;
}

}  // namespace sb
