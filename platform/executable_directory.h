// The executable's directory: the directory part of the executable's full
// path, without a trailing separator. Every file the program touches is this
// directory, a separator and a file name.
#pragma once

#include <filesystem>

namespace sb {

// Where the running executable lies (/proc/self/exe on Linux, the module
// file name on Windows). Empty when the system does not say.
std::filesystem::path executable_directory();

// Makes `dir` the process's current directory; false when that fails.
bool enter_directory(const std::filesystem::path& dir);

}  // namespace sb
