#pragma once
// X keysyms to virtual-key codes. Pure functions: no display needed.

#include <cstdint>
#include <span>

#include "hotkeys/virtual_keys.h"

namespace sb {

// The codes one keysym stands for; empty when it has none.
vk::Codes vk_codes_of_keysym(std::uint32_t keysym);

// The codes of one X keycode, given its keysyms in the keyboard mapping
// (groups and levels as XGetKeyboardMapping lists them, NoSymbol = 0):
// the first keysym that maps wins, except that a keypad digit or decimal
// point anywhere wins over the keypad's editing keysyms, as number lock is
// normally on.
vk::Codes vk_codes_of_keycode(std::span<const std::uint32_t> keysyms);

}  // namespace sb
