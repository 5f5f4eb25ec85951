/*
 * Translates Linux key codes to virtual-key codes through a 256-entry table built at compile time.
 * make_table begins with empty entries and fills in the known keys; vk_codes_of_linux_key then
 * needs only a bounds check and an array read. An entry can carry a generic code and a sided one,
 * and several Linux keys may share a generic code, as both Enter keys do.
 */
#include "hotkeys/linux/evdev_key_map.h"

#include <linux/input-event-codes.h>

#include <array>

namespace sb {
namespace {

using vk::Codes;

constexpr std::array<Codes, 256> make_table() {
  using namespace vk;
  std::array<Codes, 256> t{};
  // The key is used as an index and must be below 256; a larger one would fail the build, since
  // the table is a constant expression. The side stays 0 for keys with a single code, which
  // includes the two Windows keys: their left and right codes are each stored as the generic one.
  auto set = [&t](unsigned key, std::uint8_t generic, std::uint8_t side = 0) {
    t[key] = Codes{generic, side};
  };
  // Letter rows, as laid out on the US keyboard.
  constexpr unsigned kRow1[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T,
                                KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P};
  constexpr char kRow1Letters[] = "QWERTYUIOP";
  constexpr unsigned kRow2[] = {KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L};
  constexpr char kRow2Letters[] = "ASDFGHJKL";
  constexpr unsigned kRow3[] = {KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
  constexpr char kRow3Letters[] = "ZXCVBNM";
  // Linux numbers the letters by their place in the row, not by the alphabet, so each row is
  // paired with its own string. The capital's ASCII value is also its virtual-key code: KEY_Q gets
  // 'Q', 0x51. The bounds count keys and so stop before the string's closing null.
  for (std::size_t i = 0; i < 10; ++i) set(kRow1[i], static_cast<std::uint8_t>(kRow1Letters[i]));
  for (std::size_t i = 0; i < 9; ++i) set(kRow2[i], static_cast<std::uint8_t>(kRow2Letters[i]));
  for (std::size_t i = 0; i < 7; ++i) set(kRow3[i], static_cast<std::uint8_t>(kRow3Letters[i]));
  // KEY_1..KEY_9 are consecutive, KEY_0 follows them.
  for (unsigned i = 0; i < 9; ++i) set(KEY_1 + i, static_cast<std::uint8_t>('1' + i));
  set(KEY_0, '0');
  // The function keys form three separate runs in the Linux codes, F1 to F10, F11 and F12, and F13
  // to F24, so one loop across all 24 would overwrite other keys.
  for (unsigned i = 0; i < 10; ++i) set(KEY_F1 + i, static_cast<std::uint8_t>(kF1 + i));
  set(KEY_F11, f(11));
  set(KEY_F12, f(12));
  for (unsigned i = 0; i < 12; ++i) set(KEY_F13 + i, static_cast<std::uint8_t>(f(13) + i));
  set(KEY_KP0, kNumpad0);
  set(KEY_KP1, kNumpad0 + 1);
  set(KEY_KP2, kNumpad0 + 2);
  set(KEY_KP3, kNumpad0 + 3);
  set(KEY_KP4, kNumpad0 + 4);
  set(KEY_KP5, kNumpad0 + 5);
  set(KEY_KP6, kNumpad0 + 6);
  set(KEY_KP7, kNumpad0 + 7);
  set(KEY_KP8, kNumpad0 + 8);
  set(KEY_KP9, kNumpad0 + 9);
  set(KEY_KPASTERISK, kMultiply);
  set(KEY_KPPLUS, kAdd);
  set(KEY_KPCOMMA, kSeparator);
  set(KEY_KPMINUS, kSubtract);
  set(KEY_KPDOT, kDecimal);
  set(KEY_KPSLASH, kDivide);
  set(KEY_KPENTER, kReturn);

  set(KEY_LEFTSHIFT, kShift, kLShift);
  set(KEY_RIGHTSHIFT, kShift, kRShift);
  set(KEY_LEFTCTRL, kControl, kLControl);
  set(KEY_RIGHTCTRL, kControl, kRControl);
  set(KEY_LEFTALT, kMenu, kLMenu);
  set(KEY_RIGHTALT, kMenu, kRMenu);
  set(KEY_LEFTMETA, kLWin);
  set(KEY_RIGHTMETA, kRWin);
  set(KEY_COMPOSE, kApps);

  set(KEY_BACKSPACE, kBack);
  set(KEY_TAB, kTab);
  set(KEY_ENTER, kReturn);
  set(KEY_PAUSE, kPause);
  set(KEY_CAPSLOCK, kCapital);
  set(KEY_ESC, kEscape);
  set(KEY_SPACE, kSpace);
  set(KEY_PAGEUP, kPrior);
  set(KEY_PAGEDOWN, kNext);
  set(KEY_END, kEnd);
  set(KEY_HOME, kHome);
  set(KEY_LEFT, kLeft);
  set(KEY_UP, kUp);
  set(KEY_RIGHT, kRight);
  set(KEY_DOWN, kDown);
  set(KEY_SYSRQ, kSnapshot);
  set(KEY_INSERT, kInsert);
  set(KEY_DELETE, kDelete);
  set(KEY_HELP, kHelp);
  set(KEY_NUMLOCK, kNumLock);
  set(KEY_SCROLLLOCK, kScroll);
  set(KEY_SLEEP, kSleep);

  set(KEY_SEMICOLON, kOem1);
  set(KEY_EQUAL, kOemPlus);
  set(KEY_COMMA, kOemComma);
  set(KEY_MINUS, kOemMinus);
  set(KEY_DOT, kOemPeriod);
  set(KEY_SLASH, kOem2);
  set(KEY_GRAVE, kOem3);
  set(KEY_LEFTBRACE, kOem4);
  set(KEY_BACKSLASH, kOem5);
  set(KEY_RIGHTBRACE, kOem6);
  set(KEY_APOSTROPHE, kOem7);
  set(KEY_102ND, kOem102);

  set(KEY_MUTE, kVolumeMute);
  set(KEY_VOLUMEDOWN, kVolumeDown);
  set(KEY_VOLUMEUP, kVolumeUp);
  set(KEY_NEXTSONG, kMediaNext);
  set(KEY_PREVIOUSSONG, kMediaPrev);
  set(KEY_STOPCD, kMediaStop);
  set(KEY_PLAYPAUSE, kMediaPlayPause);
  return t;
}

// Being constexpr, the table is ready before any code runs and does not depend on initialization
// order.
constexpr std::array<Codes, 256> kTable = make_table();

}  // namespace

// Codes of 256 and above, such as mouse buttons, give empty Codes instead of reading past the
// table.
vk::Codes vk_codes_of_linux_key(unsigned key_code) {
  return key_code < kTable.size() ? kTable[key_code] : Codes{};
}

}  // namespace sb
