// SDL's audio driver as the SDL backend uses it: the outputs it lists, the
// devices it opens, and whether an open device still reaches its output.
// The real driver is process-wide, as SDL's audio is; tests put a driver of
// their own in front of it to lose devices and rename outputs the way sound
// servers do. Every function may be called from any thread.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sb::engine {

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;
  // The outputs in the driver's order, under the names it opens them by
  // ("Headset (2)" for an output that went away and came back); nullopt
  // when the driver can't be started. Never waits for the sound server.
  virtual std::optional<std::vector<std::string>> outputs() = 0;
  // Opens `name` (nullptr: the system's default output) and starts pulling
  // from want.callback. 0 when it can't be opened.
  virtual SDL_AudioDeviceID open(const char* name, const SDL_AudioSpec& want) = 0;
  // Once it returns, the device's callback is never called again.
  virtual void close(SDL_AudioDeviceID id) = 0;
  // The device no longer reaches its output: the output went away or the
  // connection to the sound server died. SDL still calls the callback of
  // such a device (into a buffer of its own), so only this tells.
  virtual bool lost(SDL_AudioDeviceID id) = 0;
  // Starts the driver afresh, for a driver whose listing dies with the
  // sound server (SDL's PulseAudio driver lists over one connection it
  // never renews: after a server restart it neither sees outputs come and
  // go nor knows where the listed ones now are). Does nothing for other
  // drivers or while a device of the driver is open. The work runs on a
  // thread of the driver's own; this waits for it at most `patience`, so a
  // stalled server holds up only that thread.
  virtual void renew(std::chrono::milliseconds patience) = 0;
};

// SDL's own audio, started on first use (and retried on later uses while it
// fails); never shut down.
AudioDriver& sdl_audio_driver();

}  // namespace sb::engine
