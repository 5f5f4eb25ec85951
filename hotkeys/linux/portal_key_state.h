#pragma once
// Key states kept from the desktop's press and release reports. A press is
// reported to at least one sample even when its release arrives before the
// next tick (reports can come in bursts), and a second press with no release
// between shows one sample up first, so the registry's latch lets it fire.

#include <array>
#include <cstdint>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class PortalKeyState {
 public:
  void press(std::uint8_t code) {
    Key& k = keys_[code];
    if (k.down && !k.unseen) k.gap = true;
    k.down = true;
    k.unseen = true;
  }
  void release(std::uint8_t code) { keys_[code].down = false; }
  void release_all() { keys_ = {}; }

  void sample(KeyStateSnapshot& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      Key& k = keys_[i];
      if (k.gap) {
        k.gap = false;
        out[i] = 0;
      } else if (k.down || k.unseen) {
        k.unseen = false;
        out[i] = kKeyDownWord;
      } else {
        out[i] = 0;
      }
    }
    out[0] = 0;
  }

 private:
  struct Key {
    bool down = false;    // pressed and not released, as reported
    bool unseen = false;  // pressed since the last sample
    bool gap = false;     // pressed again while still down: report one sample up
  };
  std::array<Key, 256> keys_{};
};

}  // namespace sb
