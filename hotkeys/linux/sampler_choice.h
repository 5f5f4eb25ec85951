#pragma once
// Chooses the keyboard-state backend at start-up:
// - X11 session: X11 (evdev if the display cannot be opened);
// - Wayland session: evdev where the keyboards can be read, else X11 through
//   XWayland, with a note that keys are then seen only while one of the
//   program's windows has the focus;
// - nothing usable: a sampler that sees no key, with a note saying why; the
//   board still works by mouse.

#include <functional>
#include <memory>
#include <string>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

struct SamplerSources {
  bool wayland_session = false;
  // Each returns nullptr and a reason when it cannot see the keyboard.
  std::function<std::unique_ptr<KeyboardSampler>(std::string& why)> open_x11;
  std::function<std::unique_ptr<KeyboardSampler>(std::string& why)> open_evdev;
};

struct SamplerChoice {
  std::unique_ptr<KeyboardSampler> sampler;  // never null
  std::string backend;                       // "x11", "evdev" or "none"
  std::string note;                          // for stderr, once; empty when all is well
};

SamplerChoice choose_keyboard_sampler(const SamplerSources& sources);

// The sources of this process: the session type from XDG_SESSION_TYPE and
// WAYLAND_DISPLAY, X11 on $DISPLAY, evdev on /dev/input.
SamplerSources system_sampler_sources();

}  // namespace sb
