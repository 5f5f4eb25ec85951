#include "platform/file_attributes.h"

namespace sb {
namespace {

// Linux has no hidden attribute and the other three (read-only, system,
// archive) have no counterpart worth touching on a file we just wrote.
class PosixFileAttributes final : public FileAttributes {
 public:
  void set_hidden_only(const std::filesystem::path&) override {}
};

}  // namespace

FileAttributes& platform_file_attributes() {
  static PosixFileAttributes attributes;
  return attributes;
}

}  // namespace sb
