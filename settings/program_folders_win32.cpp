#include "settings/program_folders.h"

namespace sb {
namespace {

// A Windows board is always portable: both files beside the executable,
// whatever the folder allows (a failed write is silent, as it always was).
class Win32FolderProbe final : public FolderProbe {
 public:
  bool writable(const std::filesystem::path&) override { return true; }
  bool exists(const std::filesystem::path& file) override {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
  }
  std::optional<std::string> variable(std::string_view) override { return std::nullopt; }
};

}  // namespace

FolderProbe& platform_folder_probe() {
  static Win32FolderProbe probe;
  return probe;
}

}  // namespace sb
