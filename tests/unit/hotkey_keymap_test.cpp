// Key-code translation of the samplers, checked without a display or devices.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "hotkeys/linux/evdev_key_map.h"
#include "hotkeys/linux/x11_keysym_map.h"

namespace sb {
namespace {

using vk::Codes;
// X11 uses keysym 0 for an empty slot in a key's keysym list.
constexpr std::uint32_t kNoSymbol = 0;

// One physical key as each backend names it, with the codes both must give. The second code is
// non-zero only for Shift, Control and Alt, whose left and right keys share a generic first code.
// The two Windows keys have no shared code: they differ in the first one, 91 and 92.
struct Row {
  unsigned x11_keysym;
  unsigned linux_key;
  Codes codes;
};

// Both backends must agree: the same physical key, the same codes.
const Row kRows[] = {
    {XK_F1, KEY_F1, {0x70, 0}},
    {XK_F3, KEY_F3, {114, 0}},
    {XK_F4, KEY_F4, {115, 0}},
    {XK_F5, KEY_F5, {116, 0}},
    {XK_F9, KEY_F9, {120, 0}},
    {XK_F10, KEY_F10, {121, 0}},
    {XK_F11, KEY_F11, {0x7A, 0}},
    {XK_F12, KEY_F12, {0x7B, 0}},
    {XK_F13, KEY_F13, {0x7C, 0}},
    {XK_F24, KEY_F24, {0x87, 0}},
    {XK_a, KEY_A, {'A', 0}},
    {XK_q, KEY_Q, {'Q', 0}},
    {XK_m, KEY_M, {'M', 0}},
    {XK_z, KEY_Z, {'Z', 0}},
    {XK_0, KEY_0, {'0', 0}},
    {XK_1, KEY_1, {'1', 0}},
    {XK_9, KEY_9, {'9', 0}},
    {XK_Shift_L, KEY_LEFTSHIFT, {16, 0xA0}},
    {XK_Shift_R, KEY_RIGHTSHIFT, {16, 0xA1}},
    {XK_Control_L, KEY_LEFTCTRL, {17, 0xA2}},
    {XK_Control_R, KEY_RIGHTCTRL, {17, 0xA3}},
    {XK_Alt_L, KEY_LEFTALT, {18, 0xA4}},
    {XK_Alt_R, KEY_RIGHTALT, {18, 0xA5}},
    {XK_Super_L, KEY_LEFTMETA, {91, 0}},
    {XK_Super_R, KEY_RIGHTMETA, {92, 0}},
    {XK_Menu, KEY_COMPOSE, {0x5D, 0}},
    {XK_Escape, KEY_ESC, {0x1B, 0}},
    {XK_Return, KEY_ENTER, {0x0D, 0}},
    {XK_BackSpace, KEY_BACKSPACE, {0x08, 0}},
    {XK_Tab, KEY_TAB, {0x09, 0}},
    {XK_space, KEY_SPACE, {0x20, 0}},
    {XK_Insert, KEY_INSERT, {0x2D, 0}},
    {XK_Delete, KEY_DELETE, {0x2E, 0}},
    {XK_Home, KEY_HOME, {0x24, 0}},
    {XK_End, KEY_END, {0x23, 0}},
    {XK_Prior, KEY_PAGEUP, {0x21, 0}},
    {XK_Next, KEY_PAGEDOWN, {0x22, 0}},
    {XK_Left, KEY_LEFT, {0x25, 0}},
    {XK_Up, KEY_UP, {0x26, 0}},
    {XK_Right, KEY_RIGHT, {0x27, 0}},
    {XK_Down, KEY_DOWN, {0x28, 0}},
    {XK_Print, KEY_SYSRQ, {0x2C, 0}},
    {XK_Pause, KEY_PAUSE, {0x13, 0}},
    {XK_Caps_Lock, KEY_CAPSLOCK, {0x14, 0}},
    {XK_KP_0, KEY_KP0, {0x60, 0}},
    {XK_KP_9, KEY_KP9, {0x69, 0}},
    {XK_KP_Add, KEY_KPPLUS, {0x6B, 0}},
    {XK_KP_Enter, KEY_KPENTER, {0x0D, 0}},
    {XK_semicolon, KEY_SEMICOLON, {0xBA, 0}},
    {XK_minus, KEY_MINUS, {0xBD, 0}},
    {XK_grave, KEY_GRAVE, {0xC0, 0}},
    {XK_less, KEY_102ND, {0xE2, 0}},
    {XF86XK_AudioMute, KEY_MUTE, {0xAD, 0}},
};

TEST(HotkeyKeymap, X11AndEvdevGiveTheSameCodesForTheSameKey) {
  for (const Row& r : kRows) {
    // std::hex stays in force on a stream, so std::dec is needed before the evdev code.
    SCOPED_TRACE(::testing::Message()
                 << "keysym 0x" << std::hex << r.x11_keysym << " key " << std::dec << r.linux_key);
    EXPECT_EQ(vk_codes_of_keysym(r.x11_keysym), r.codes);
    EXPECT_EQ(vk_codes_of_linux_key(r.linux_key), r.codes);
  }
  // The X11 keysyms for F1 to F24 are consecutive, so n = 24 gives XK_F24. Linux key codes are not
  // (KEY_F10 is 68, KEY_F11 is 87), so on that side only the rows of the table are checked.
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(vk_codes_of_keysym(XK_F1 + n - 1).generic, vk::f(n));
}

TEST(HotkeyKeymap, UnknownCodesMapToNothing) {
  EXPECT_TRUE(vk_codes_of_keysym(kNoSymbol).empty());
  EXPECT_TRUE(vk_codes_of_keysym(XK_Greek_alpha).empty());
  // KEY_RESERVED is 0 and KEY_MAX the highest code, so both ends of the range are tried. BTN_LEFT
  // is a mouse button that shares the number space with the keys.
  EXPECT_TRUE(vk_codes_of_linux_key(KEY_RESERVED).empty());
  EXPECT_TRUE(vk_codes_of_linux_key(KEY_MAX).empty());
  EXPECT_TRUE(vk_codes_of_linux_key(BTN_LEFT).empty());
}

TEST(HotkeyKeymap, KeycodeTakesItsFirstMappedKeysymAndKeypadDigitsWin) {
  struct Case {
    std::vector<std::uint32_t> keysyms;
    Codes expected;
  };
  // The list is searched in order for the first keysym that has a code. XK_ampersand has none, so
  // the French key falls through to XK_1 and gives '1'; empty slots are skipped the same way.
  // Keypad digits are the exception: XK_KP_7 beats XK_KP_Home although it comes second, giving
  // 0x60 + 7 = 0x67. If nothing maps, or the list is empty, the result is empty.
  const Case cases[] = {
      {{XK_a, XK_A}, {'A', 0}},
      {{XK_comma, XK_less}, {0xBC, 0}},  // US comma key
      {{XK_ampersand, XK_1}, {'1', 0}},  // French digit row
      {{kNoSymbol, kNoSymbol, XK_F5}, {116, 0}},
      {{XK_KP_Home, XK_KP_7}, {0x67, 0}},  // number lock on, as usual
      {{XK_KP_Delete, XK_KP_Decimal}, {0x6E, 0}},
      {{XK_Greek_alpha, XK_Greek_ALPHA}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // The first keysym labels a failure; an empty list has no element 0 to read, so it prints 0.
    EXPECT_EQ(vk_codes_of_keycode(c.keysyms), c.expected)
        << (c.keysyms.empty() ? 0u : c.keysyms[0]);
  }
}

}  // namespace
}  // namespace sb
