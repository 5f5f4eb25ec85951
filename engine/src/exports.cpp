// The eight exported functions over the process-wide engine on SDL2.
// Nothing escapes as an exception: a failure is a 0 result, and its reason
// goes to stderr.
#define SB_ENGINE_BUILDING 1
#include "engine/engine_exports.h"

#include <cstdio>
#include <exception>

#include "engine.h"
#include "sdl_backend.h"

namespace {

sb::engine::Engine& engine() {
  // Created on first use and never destroyed: threads of the program may
  // still call in, and the output may still pull, while the process exits.
  static sb::engine::Engine* instance = [] {
    auto* backend = sb::engine::make_sdl_backend().release();
    return new sb::engine::Engine(*backend);
  }();
  return *instance;
}

template <class F>
auto guarded(F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bass.dll: a call failed: %s\n", e.what());
    return 0;
  } catch (...) {
    std::fputs("bass.dll: a call failed with an unknown error\n", stderr);
    return 0;
  }
}

}  // namespace

extern "C" {

int32_t SB_ENGINE_CALL BASS_GetDeviceInfo(uint32_t device, DeviceInfo* info) {
  return guarded([&] { return engine().device_info(device, info); });
}

int32_t SB_ENGINE_CALL BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window,
                                 void* clsid) {
  (void)flags;
  (void)window;
  (void)clsid;
  return guarded([&] { return engine().init(device, freq); });
}

int32_t SB_ENGINE_CALL BASS_Free(void) {
  return guarded([&] { return engine().free(); });
}

uint32_t SB_ENGINE_CALL BASS_StreamCreateFile(int32_t mem, const void* file, uint64_t offset,
                                              uint64_t length, uint32_t flags) {
  return guarded([&] { return engine().create_stream(mem, file, offset, length, flags); });
}

int32_t SB_ENGINE_CALL BASS_ChannelPlay(uint32_t handle, int32_t restart) {
  return guarded([&] { return engine().play(handle, restart); });
}

int32_t SB_ENGINE_CALL BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value) {
  return guarded([&] { return engine().set_attribute(handle, attrib, value); });
}

int32_t SB_ENGINE_CALL BASS_ChannelStop(uint32_t handle) {
  return guarded([&] { return engine().stop(handle); });
}

int32_t SB_ENGINE_CALL BASS_StreamFree(uint32_t handle) {
  return guarded([&] { return engine().free_stream(handle); });
}

}  // extern "C"
