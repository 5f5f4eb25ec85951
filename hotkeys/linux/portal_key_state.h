#pragma once
// Key states kept from the desktop's press and release reports. A press is
// reported to at least one sample even when its release arrives before the
// next tick (reports can come in bursts), and a press that follows a sample
// that saw the key down (with or without a release reported between) shows
// one sample up first, so the registry sees a new press and fires.

#include <array>
#include <cstdint>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class PortalKeyState {
 public:
  void press(std::uint8_t code) {
    Key& k = keys_[code];
    if (k.reported && !k.unseen) k.gap = true;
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
      k.reported = out[i] != 0;
    }
    out[0] = 0;
  }

 private:
  struct Key {
    bool down = false;      // pressed and not released, as reported
    bool unseen = false;    // pressed since the last sample
    bool gap = false;       // pressed again after a sample saw it down: report one sample up
    bool reported = false;  // the last sample reported it down
  };
  std::array<Key, 256> keys_{};
};

}  // namespace sb
