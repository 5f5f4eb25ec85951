#include "settings/program_folders.h"

#include "engine/engine_exports.h"
#include "settings/settings_file.h"

namespace sb {
namespace {

std::filesystem::path board_folder(Platform& platform, UserFolder which) {
  const std::filesystem::path base = platform.user_folder(which);
  // Empty stays empty; joining would give a relative path that callers take for a usable folder.
  return base.empty() ? base : base / kProgramFolderName;
}

}  // namespace

std::filesystem::path own_engine_folder(Platform& platform) {
  return board_folder(platform, UserFolder::engine);
}

ProgramFolders portable_folders(const std::filesystem::path& executable_dir) {
  return {settings_path(executable_dir), executable_dir, {}};
}

ProgramFolders choose_program_folders(const std::filesystem::path& executable_dir,
                                      Platform& platform) {
  ProgramFolders folders = portable_folders(executable_dir);
  const auto engine_folder = board_folder(platform, UserFolder::engine);
  if (platform.can_create_files_in(executable_dir)) {
    folders.engine_fallback_dir = engine_folder;
    return folders;
  }

  const auto settings_folder = board_folder(platform, UserFolder::settings);
  if (!settings_folder.empty()) folders.settings_file = settings_path(settings_folder);

  // With the library absent and a per-user folder known, that folder becomes engine_dir and the
  // fallback stays empty; otherwise engine_dir remains beside the executable.
  if (!platform.exists(executable_dir / SB_ENGINE_LIBRARY_NAME) && !engine_folder.empty())
    folders.engine_dir = engine_folder;
  else folders.engine_fallback_dir = engine_folder;
  return folders;
}

}  // namespace sb
