// The SDL2 sound system: device 1 is SDL's default output, the named outputs
// are SDL's playback devices in its order, and the null choice is our own
// "no sound" output. SDL's audio subsystem is started on first use (and
// retried on later uses while it fails); it is never shut down.
#pragma once

#include <memory>

#include "output.h"

namespace sb::engine {

std::unique_ptr<DeviceBackend> make_sdl_backend();

}  // namespace sb::engine
