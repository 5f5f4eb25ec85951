#pragma once
// KeyboardSampler on X11: XQueryKeymap on a connection of its own, X
// keycodes translated through the server's keyboard mapping, which is
// re-read whenever the server announces a change. Sees every key on an X11
// session; under XWayland only while one of its windows has the focus.

#include <array>
#include <memory>
#include <string>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/virtual_keys.h"

struct _XDisplay;

namespace sb {

class X11Sampler final : public KeyboardSampler {
 public:
  // Connects to `display_name` (nullptr = $DISPLAY). Returns nullptr and sets
  // `why` when the display cannot be opened.
  static std::unique_ptr<X11Sampler> open(const char* display_name, std::string& why);
  ~X11Sampler() override;

  void sample(KeyStateSnapshot& out) override;

  // The virtual-key codes an X keycode stands for now (for tests and tools).
  vk::Codes codes_of_keycode(unsigned keycode) const { return codes_[keycode & 0xFF]; }

 private:
  explicit X11Sampler(_XDisplay* display);
  void read_keyboard_mapping();
  void apply_mapping_changes();

  _XDisplay* display_;
  int xkb_event_base_ = -1;
  std::array<vk::Codes, 256> codes_{};
};

}  // namespace sb
