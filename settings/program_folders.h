// Where the board keeps its two files: the settings file and the engine
// library.
//
// Portable — the executable's folder can be written (a board copied around,
// as hosts do): both beside the executable, exactly as always.
// Installed — the folder cannot be written (/usr/lib, /opt, C:\Program Files,
// a folder under the system's controlled-folder protection):
//   配置.ini in the per-user settings folder + qinglan-soundboard/
//   (Linux $XDG_CONFIG_HOME, ~/.config when the variable is unset or not
//   absolute; Windows %APPDATA%), same format and atomic write;
//   the engine library beside the executable when a file of that name is
//   there (a package installs it so), else in the per-user engine folder +
//   qinglan-soundboard/ (Linux $XDG_DATA_HOME, ~/.local/share; Windows
//   %LOCALAPPDATA%), where deployment writes it and the binding loads it.
// Without a usable per-user folder either file stays beside the executable,
// so nothing is worse than before: writes fail, a missing engine is the
// fatal binding error.
//
// Thread rules: plain functions; the platform is only asked.
#pragma once

#include <filesystem>

#include "platform/platform.h"

namespace sb {

inline constexpr const char* kProgramFolderName = "qinglan-soundboard";

struct ProgramFolders {
  std::filesystem::path settings_file;  // the full path of 配置.ini
  std::filesystem::path engine_dir;  // where the engine library is written when absent, and loaded
  // Where the engine goes when it cannot be deployed in engine_dir after all
  // (the file refused or removed after the folder seemed writable): the
  // per-user engine folder; empty when that is engine_dir or there is none.
  std::filesystem::path engine_fallback_dir;
  bool operator==(const ProgramFolders&) const = default;
};

// Both files beside the executable.
ProgramFolders portable_folders(const std::filesystem::path& executable_dir);

// The per-user engine folder (+ qinglan-soundboard/), where our own engine
// goes when the library in the engine folder cannot be used; empty when the
// system has none.
std::filesystem::path own_engine_folder(Platform& platform);

ProgramFolders choose_program_folders(const std::filesystem::path& executable_dir,
                                      Platform& platform);

}  // namespace sb
