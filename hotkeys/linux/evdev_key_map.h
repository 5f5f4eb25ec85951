#pragma once
// Linux input key codes (KEY_*) to virtual-key codes. The codes name places
// on the keyboard, so the letters and punctuation follow the US layout.

#include "hotkeys/virtual_keys.h"

namespace sb {

// The codes one Linux key code stands for; empty when it has none.
vk::Codes vk_codes_of_linux_key(unsigned key_code);

}  // namespace sb
