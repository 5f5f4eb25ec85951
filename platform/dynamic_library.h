// Seam for loading a shared library and looking up a function by name.
// One backend per platform (dynamic_library_posix.cpp: dlopen/dlsym;
// dynamic_library_win32.cpp: LoadLibraryW/GetProcAddress).
// Thread rules: both functions may be called from any thread.
#pragma once

#include <filesystem>

namespace sb {

// The library at `path` (a bare name goes through the system's library
// search), or nullptr. A loaded library is never unloaded.
void* load_library(const std::filesystem::path& path);
// The exported symbol `name` of `library`, or nullptr.
void* library_symbol(void* library, const char* name);

}  // namespace sb
