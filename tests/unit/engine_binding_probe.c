/* A stand-in engine for the binding tests, linked into the test and offered
 * as a library by the fake platform. Each function answers with a value
 * built from its arguments, so a test sees that the right function was
 * bound and every argument arrived. Declared by the engine's own header, so
 * that they follow its calling convention. Also built as a library lacking
 * BASS_StreamFree, for the start-up test of a missing function. */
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

int32_t SB_ENGINE_CALL BASS_ChannelStop(uint32_t handle) { return (int32_t)handle + 1; }

#ifndef PROBE_WITHOUT_STREAM_FREE
int32_t SB_ENGINE_CALL BASS_StreamFree(uint32_t handle) { return (int32_t)handle + 2; }
#endif
