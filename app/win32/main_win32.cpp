#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/program.h"

namespace {

// DLLs loaded from here on come from the system folder only, never from
// the program's folder or the current one (a download folder may hold
// anyone's DLL of a system DLL's name). SetDefaultDllDirectories needs
// Windows 8, or Windows 7 with KB2533623: looked up, and without it the
// current folder at least leaves the search.
void search_dlls_in_the_system_folder() {
  using SetDefault = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set_default = reinterpret_cast<SetDefault>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  search_dlls_in_the_system_folder();
  sb::run_program(0, nullptr);
}
