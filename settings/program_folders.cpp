#include "settings/program_folders.h"

#include "engine/engine_exports.h"
#include "settings/settings_file.h"

namespace sb {
namespace {

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are to be ignored), else the fallback under $HOME; empty without either.
std::filesystem::path base_folder(FolderProbe& probe, std::string_view variable,
                                  const char* under_home) {
  if (auto value = probe.variable(variable)) {
    std::filesystem::path p(*value);
    if (p.is_absolute()) return p;
  }
  if (auto home = probe.variable("HOME")) {
    std::filesystem::path p(*home);
    if (p.is_absolute()) return p / under_home;
  }
  return {};
}

}  // namespace

ProgramFolders portable_folders(const std::filesystem::path& executable_dir) {
  return {settings_path(executable_dir), executable_dir};
}

ProgramFolders choose_program_folders(const std::filesystem::path& executable_dir,
                                      FolderProbe& probe) {
  ProgramFolders folders = portable_folders(executable_dir);
  if (probe.writable(executable_dir)) return folders;

  const auto config = base_folder(probe, "XDG_CONFIG_HOME", ".config");
  if (!config.empty()) folders.settings_file = settings_path(config / kProgramFolderName);

  if (!probe.exists(executable_dir / SB_ENGINE_LIBRARY_NAME)) {
    const auto data = base_folder(probe, "XDG_DATA_HOME", ".local/share");
    if (!data.empty()) folders.engine_dir = data / kProgramFolderName;
  }
  return folders;
}

}  // namespace sb
