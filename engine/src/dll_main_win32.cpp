// The engine DLL's start in a Windows process: two choices SDL would
// otherwise make for the whole host program.
//
// - DLLs are loaded from the system folder only. SDL loads avrt.dll (and
//   dsound.dll when WASAPI fails) by bare name, which Windows looks for first
//   in the host program's folder: a file of that name planted there (the
//   Downloads folder the program is often started from) would run inside the
//   board. SetDefaultDllDirectories is looked up: Windows 7 has it only with
//   KB2533623; without it the current folder at least leaves the search.
// - The system timer keeps its rate. SDL raises it to 1 ms for as long as
//   audio is open unless told otherwise, which raises the whole system's
//   timer rate (and battery use) on Windows 7 to 10 1909; the engine's output
//   waits on the device's events, not on timers. A value the user set in the
//   environment (SDL_TIMER_RESOLUTION) still wins.
//
// Both are set before any engine function can run, at the DLL's attach
// (neither loads a library, as the loader lock requires).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <SDL.h>

namespace {

void load_dlls_from_the_system_folder_only() {
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set_default != nullptr && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  ::SetDllDirectoryW(L"");
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    ::DisableThreadLibraryCalls(instance);
    load_dlls_from_the_system_folder_only();
    SDL_SetHintWithPriority(SDL_HINT_TIMER_RESOLUTION, "0", SDL_HINT_DEFAULT);
  }
  return TRUE;
}
