#include "platform/dynamic_library.h"

#include <windows.h>

#include <cstdint>

namespace sb {

void* load_library(const std::filesystem::path& path) {
  // No "cannot find" dialog from the system: a missing library is the
  // program's own fatal error.
  DWORD old_mode = 0;
  const bool quiet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_mode) != 0;
  // Wide path: the program's folder may have any name.
  HMODULE module = ::LoadLibraryW(path.c_str());
  if (quiet) ::SetThreadErrorMode(old_mode, nullptr);
  return reinterpret_cast<void*>(module);
}

void* library_symbol(void* library, const char* name) {
  const FARPROC fn = ::GetProcAddress(static_cast<HMODULE>(library), name);
  return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(fn));
}

}  // namespace sb
