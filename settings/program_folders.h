// Where the board keeps its two files: the settings file and the engine
// library.
//
// Portable — the executable's folder can be written (a board copied around,
// as hosts do): both beside the executable, exactly as always.
// Installed — the folder cannot be written (/usr/lib, /opt):
//   配置.ini in $XDG_CONFIG_HOME/qinglan-soundboard/ (~/.config/... when the
//   variable is unset or not absolute), same format and atomic write;
//   the engine library beside the executable when a file of that name is
//   there (a package installs it so), else in $XDG_DATA_HOME/qinglan-soundboard/
//   (~/.local/share/...), where deployment writes it and the binding loads it.
// Without a usable home folder either file stays beside the executable, so
// nothing is worse than before: writes fail silently, a missing engine is the
// fatal binding error.
//
// Thread rules: plain functions; the probe is only read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

inline constexpr const char* kProgramFolderName = "qinglan-soundboard";

struct ProgramFolders {
  std::filesystem::path settings_file;  // the full path of 配置.ini
  std::filesystem::path engine_dir;     // where the engine library is written when absent, and loaded
  bool operator==(const ProgramFolders&) const = default;
};

// What the choice needs to know of the system.
class FolderProbe {
 public:
  virtual ~FolderProbe() = default;
  // Can this process create files in `dir`?
  virtual bool writable(const std::filesystem::path& dir) = 0;
  // Is there an entry of this name (a broken link counts, as in deployment)?
  virtual bool exists(const std::filesystem::path& file) = 0;
  // An environment variable; nullopt when unset.
  virtual std::optional<std::string> variable(std::string_view name) = 0;
};

// Both files beside the executable.
ProgramFolders portable_folders(const std::filesystem::path& executable_dir);

ProgramFolders choose_program_folders(const std::filesystem::path& executable_dir,
                                      FolderProbe& probe);

// This platform's probe; lives for the whole process.
FolderProbe& platform_folder_probe();

}  // namespace sb
