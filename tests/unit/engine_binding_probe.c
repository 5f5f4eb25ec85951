/* A stand-in engine library for the binding tests. Each function answers
 * with a value built from its arguments, so a test sees that the right
 * function was bound and every argument arrived. Built three times:
 * complete; without BASS_StreamFree; and, on 32-bit Windows, with two
 * functions that leave the caller's stack unbalanced. */
#ifdef PROBE_UNBALANCED
/* Keep the header's declarations of these two out of the way. */
#define BASS_ChannelStop BASS_ChannelStop_as_declared
#define BASS_StreamFree BASS_StreamFree_as_declared
#endif
#define SB_ENGINE_BUILDING 1
#include "engine/engine_exports.h"

static const char kProbeName[] = "探针设备";

int32_t SB_ENGINE_CALL BASS_GetDeviceInfo(uint32_t device, DeviceInfo* info) {
  if (device != 3 || !info) return 0;
  info->name = kProbeName;
  return 1;
}

int32_t SB_ENGINE_CALL BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window,
                                 void* clsid) {
  return device == -1 && freq == 44100 && flags == 0 && window == (void*)0x1234 && clsid == 0;
}

int32_t SB_ENGINE_CALL BASS_Free(void) { return 42; }

uint32_t SB_ENGINE_CALL BASS_StreamCreateFile(int32_t mem, const void* file, uint64_t offset,
                                              uint64_t length, uint32_t flags) {
  if (mem != 1 || !file || flags != 0) return 0;
  return (uint32_t)(offset + (length >> 32) * 1000 + (length & 0xffff));
}

int32_t SB_ENGINE_CALL BASS_ChannelPlay(uint32_t handle, int32_t restart) {
  return (int32_t)handle * 10 + restart;
}

int32_t SB_ENGINE_CALL BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value) {
  return attrib == 2 && value == 0.5f ? (int32_t)handle : 0;
}

#ifdef PROBE_UNBALANCED
#undef BASS_ChannelStop
#undef BASS_StreamFree
/* The caller pushes 4 argument bytes for each. This one removes none (the C
 * convention leaves that to the caller)... */
__declspec(dllexport) int32_t __cdecl BASS_ChannelStop(uint32_t handle) {
  return (int32_t)handle + 1;
}
/* ...and this one removes 8: it was built for a second argument. */
__declspec(dllexport) int32_t __stdcall BASS_StreamFree(uint32_t handle, uint32_t unused) {
  (void)unused;
  return (int32_t)handle + 2;
}
#else
int32_t SB_ENGINE_CALL BASS_ChannelStop(uint32_t handle) { return (int32_t)handle + 1; }

#ifndef PROBE_WITHOUT_STREAM_FREE
int32_t SB_ENGINE_CALL BASS_StreamFree(uint32_t handle) { return (int32_t)handle + 2; }
#endif
#endif
