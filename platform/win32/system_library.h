// A system DLL that is no KnownDLL (winmm.dll, gdiplus.dll), loaded by its
// full path in the system folder: a file of that name beside the program
// (the Downloads folder, say) is never the one loaded, and what it imports
// is looked for in the system folder first. Bound at run time instead of
// imported, since the loader resolves a program's imports from the
// program's own folder first.
//
// Thread rules: any thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace sb::win32 {

// The module, or nullptr when the system has none of that name.
inline HMODULE load_system_library(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The function `name` of `module` as type Fn, or nullptr.
template <class Fn>
Fn system_function(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace sb::win32
