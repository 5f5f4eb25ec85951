#include "hotkeys/linux/sampler_choice.h"

#include <cstdlib>
#include <string_view>

#include "hotkeys/linux/evdev_sampler.h"
#include "hotkeys/linux/x11_sampler.h"

namespace sb {
namespace {

std::unique_ptr<KeyboardSampler> try_open(
    const std::function<std::unique_ptr<KeyboardSampler>(std::string&)>& open, std::string& why) {
  if (!open) {
    why = "not available";
    return nullptr;
  }
  return open(why);
}

}  // namespace

SamplerChoice choose_keyboard_sampler(const SamplerSources& sources) {
  std::string x11_why;
  std::string evdev_why;
  if (sources.wayland_session) {
    if (auto s = try_open(sources.open_evdev, evdev_why)) return {std::move(s), "evdev", {}};
    if (auto s = try_open(sources.open_x11, x11_why)) {
      return {std::move(s), "x11",
              "hotkeys: Wayland session and " + evdev_why +
                  "; using X11 through XWayland, so the hotkeys work only while a window of "
                  "this program has the focus (add the user to the 'input' group to use them "
                  "everywhere)"};
    }
  } else {
    if (auto s = try_open(sources.open_x11, x11_why)) return {std::move(s), "x11", {}};
    if (auto s = try_open(sources.open_evdev, evdev_why)) return {std::move(s), "evdev", {}};
  }
  return {std::make_unique<NoKeyboardSampler>(), "none",
          "hotkeys: the keyboard cannot be read (X11: " + x11_why + "; input devices: " +
              evdev_why + "); the hotkeys will not work, the buttons still do"};
}

SamplerSources system_sampler_sources() {
  SamplerSources sources;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  sources.wayland_session = (session != nullptr && std::string_view(session) == "wayland") ||
                            (wayland != nullptr && *wayland != '\0');
  sources.open_x11 = [](std::string& why) -> std::unique_ptr<KeyboardSampler> {
    return X11Sampler::open(nullptr, why);
  };
  sources.open_evdev = [](std::string& why) -> std::unique_ptr<KeyboardSampler> {
    return EvdevSampler::open("/dev/input", why);
  };
  return sources;
}

}  // namespace sb
