/* Another program's bass.dll, as the board may find one beside it: a
   32-bit DLL of that name exporting seven of the eight functions the board
   binds (BASS_ChannelSetAttribute is missing). None of them is meant to
   run. */
#include <windows.h>

#define FOREIGN(name) \
  __declspec(dllexport) int name(void) { return 0; }

FOREIGN(BASS_GetDeviceInfo)
FOREIGN(BASS_Init)
FOREIGN(BASS_Free)
FOREIGN(BASS_StreamCreateFile)
FOREIGN(BASS_ChannelPlay)
FOREIGN(BASS_ChannelStop)
FOREIGN(BASS_StreamFree)
