#include "ui/win32/click_sound.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#include "assets/embedded_blobs.h"
#include "platform/win32/system_library.h"

namespace sb {

void play_click_sound() {
  // winmm.dll is no KnownDLL: bound from the system folder, not imported.
  using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
  static const auto play_sound =
      win32::system_function<PlaySoundFn>(win32::load_system_library(L"winmm.dll"), "PlaySoundW");
  if (play_sound == nullptr) return;  // no click sound, the rest works
  // The embedded bytes live as long as the process, as SND_ASYNC needs.
  const auto wav = blob_click_sound().bytes();
  play_sound(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace sb
