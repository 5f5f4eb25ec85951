// The SDL2 sound system: device 1 is SDL's default output, the named outputs
// are SDL's playback devices in its order under their stable names, and the
// null choice is our own "no sound" output. SDL's audio is reached through
// an AudioDriver (sdl_driver.h): SDL's own unless a test gives another.
#pragma once

#include <functional>
#include <memory>

#include "output.h"

namespace sb::engine {

// Called on an output's device thread just before it opens a resting (or
// lost) device again and just before it closes an idle one to rest; the first opening (in
// init) and the closing at free call neither. Tests use them to make the
// sound system slow. No engine lock is held when they run.
struct SdlDeviceHooks {
  std::function<void()> before_reopen;
  std::function<void()> before_rest;
};

class AudioDriver;

std::unique_ptr<DeviceBackend> make_sdl_backend(SdlDeviceHooks hooks = {});
std::unique_ptr<DeviceBackend> make_sdl_backend(AudioDriver& driver, SdlDeviceHooks hooks = {});

}  // namespace sb::engine
