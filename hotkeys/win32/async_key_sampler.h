#pragma once
// KeyboardSampler on Win32: GetAsyncKeyState for each virtual-key code 1..255,
// in ascending order, once each per sample. Sees the keys whichever program
// has the focus (under Wine, only while one of Wine's windows has it).

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class AsyncKeySampler final : public KeyboardSampler {
 public:
  void sample(KeyStateSnapshot& out) override;
};

}  // namespace sb
