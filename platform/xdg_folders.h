// The XDG base-folder rule, kept apart from the system so that a table can
// test it: the variable when it holds an absolute path (relative ones are to
// be ignored), else the fallback under an absolute $HOME, else nothing.
// Thread rules: a pure function.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sb {

inline std::filesystem::path xdg_base_folder(const std::optional<std::string>& variable,
                                             const std::optional<std::string>& home,
                                             const char* under_home) {
  if (variable && std::filesystem::path(*variable).is_absolute()) return *variable;
  if (home && std::filesystem::path(*home).is_absolute())
    return std::filesystem::path(*home) / under_home;
  return {};
}

}  // namespace sb
