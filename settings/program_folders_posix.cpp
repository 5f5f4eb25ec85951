/*
 * Answers the folder probe's questions about write access, existence and environment variables
 * directly from the system, keeping no state between calls.
 */
#include "settings/program_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace sb {
namespace {

class PosixFolderProbe final : public FolderProbe {
 public:
  bool writable(const std::filesystem::path& dir) override {
    return ::access(dir.c_str(), W_OK) == 0;
  }
  // The link itself is examined, so a dangling one counts as existing.
  bool exists(const std::filesystem::path& file) override {
    std::error_code ec;
    return std::filesystem::symlink_status(file, ec).type() !=
           std::filesystem::file_type::not_found;
  }
  std::optional<std::string> variable(std::string_view name) override {
    // A string_view need not end in a zero, which getenv requires, hence the temporary string.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

FolderProbe& platform_folder_probe() {
  static PosixFolderProbe probe;
  return probe;
}

}  // namespace sb
