#include "ui/win32/click_sound.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#include "assets/embedded_blobs.h"

namespace sb {

void play_click_sound() {
  // The embedded bytes live as long as the process, as SND_ASYNC needs.
  const auto wav = blob_click_sound().bytes();
  PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace sb
