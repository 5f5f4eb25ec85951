/*
 * Turns X keysyms into virtual-key codes: letters, digits and function keys by their distance from
 * the start of a contiguous range, other keys by a switch. The keycode lookup runs the keysym
 * lookup over a key's list, after a first pass that looks for a keypad number. Nothing is kept
 * between calls.
 */
#include "hotkeys/linux/x11_keysym_map.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace sb {
namespace {

// A sided code of 0 marks a key without separate left and right codes.
constexpr vk::Codes one(std::uint8_t code) { return {code, 0}; }
constexpr vk::Codes sided(std::uint8_t generic, std::uint8_t side) { return {generic, side}; }

// Digits and the decimal point or separator: what the keypad gives with number lock on.
bool keypad_number(std::uint32_t keysym) {
  return (keysym >= XK_KP_0 && keysym <= XK_KP_9) || keysym == XK_KP_Decimal ||
         keysym == XK_KP_Separator;
}

}  // namespace

vk::Codes vk_codes_of_keysym(std::uint32_t ks) {
  using namespace vk;
  // Either case gives the key's one code: XK_c and XK_C are both 2 past their range's start, so
  // 0x41 + 2 = 0x43.
  if (ks >= XK_a && ks <= XK_z) return one(static_cast<std::uint8_t>(kA + (ks - XK_a)));
  if (ks >= XK_A && ks <= XK_Z) return one(static_cast<std::uint8_t>(kA + (ks - XK_A)));
  if (ks >= XK_0 && ks <= XK_9) return one(static_cast<std::uint8_t>(k0 + (ks - XK_0)));
  if (ks >= XK_F1 && ks <= XK_F24) return one(static_cast<std::uint8_t>(kF1 + (ks - XK_F1)));
  // Keypad digits stay apart from the top row: XK_KP_7 gives 0x67, XK_7 gives 0x37.
  if (ks >= XK_KP_0 && ks <= XK_KP_9)
    return one(static_cast<std::uint8_t>(kNumpad0 + (ks - XK_KP_0)));
  switch (ks) {
    case XK_Shift_L: return sided(kShift, kLShift);
    case XK_Shift_R: return sided(kShift, kRShift);
    case XK_Control_L: return sided(kControl, kLControl);
    case XK_Control_R: return sided(kControl, kRControl);
    case XK_Alt_L:
    case XK_Meta_L: return sided(kMenu, kLMenu);
    // ISO_Level3_Shift is what AltGr sends on many layouts, so it counts as the right Alt key.
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return sided(kMenu, kRMenu);
    case XK_Super_L: return one(kLWin);
    case XK_Super_R: return one(kRWin);
    case XK_Menu: return one(kApps);
    case XK_BackSpace: return one(kBack);
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return one(kTab);
    case XK_Clear:
    case XK_KP_Begin: return one(kClear);
    // The virtual-key numbering has no separate code for the keypad's Enter.
    case XK_Return:
    case XK_KP_Enter: return one(kReturn);
    case XK_Pause:
    case XK_Break: return one(kPause);
    case XK_Caps_Lock: return one(kCapital);
    case XK_Escape: return one(kEscape);
    case XK_space:
    case XK_KP_Space: return one(kSpace);
    // The keypad's editing keysyms share the main block's codes, so the result no longer tells
    // which of the two keys it was.
    case XK_Prior:
    case XK_KP_Prior: return one(kPrior);
    case XK_Next:
    case XK_KP_Next: return one(kNext);
    case XK_End:
    case XK_KP_End: return one(kEnd);
    case XK_Home:
    case XK_KP_Home: return one(kHome);
    case XK_Left:
    case XK_KP_Left: return one(kLeft);
    case XK_Up:
    case XK_KP_Up: return one(kUp);
    case XK_Right:
    case XK_KP_Right: return one(kRight);
    case XK_Down:
    case XK_KP_Down: return one(kDown);
    case XK_Select: return one(kSelect);
    case XK_Execute: return one(kExecute);
    case XK_Print:
    case XK_Sys_Req: return one(kSnapshot);
    case XK_Insert:
    case XK_KP_Insert: return one(kInsert);
    case XK_Delete:
    case XK_KP_Delete: return one(kDelete);
    case XK_Help: return one(kHelp);
    case XK_KP_Multiply: return one(kMultiply);
    case XK_KP_Add: return one(kAdd);
    case XK_KP_Separator: return one(kSeparator);
    case XK_KP_Subtract: return one(kSubtract);
    case XK_KP_Decimal: return one(kDecimal);
    case XK_KP_Divide: return one(kDivide);
    case XK_Num_Lock: return one(kNumLock);
    case XK_Scroll_Lock: return one(kScroll);
    // Where both signs of a US key are listed they share one code, so it does not matter which of
    // them comes first.
    case XK_semicolon:
    case XK_colon: return one(kOem1);
    case XK_equal:
    case XK_plus: return one(kOemPlus);
    case XK_comma: return one(kOemComma);
    case XK_minus: return one(kOemMinus);
    case XK_period: return one(kOemPeriod);
    case XK_slash:
    case XK_question: return one(kOem2);
    case XK_grave:
    case XK_asciitilde: return one(kOem3);
    case XK_bracketleft:
    case XK_braceleft: return one(kOem4);
    case XK_backslash:
    case XK_bar: return one(kOem5);
    case XK_bracketright:
    case XK_braceright: return one(kOem6);
    case XK_apostrophe:
    case XK_quotedbl: return one(kOem7);
    case XK_less:
    case XK_greater: return one(kOem102);
    case XF86XK_AudioMute: return one(kVolumeMute);
    case XF86XK_AudioLowerVolume: return one(kVolumeDown);
    case XF86XK_AudioRaiseVolume: return one(kVolumeUp);
    case XF86XK_AudioNext: return one(kMediaNext);
    case XF86XK_AudioPrev: return one(kMediaPrev);
    case XF86XK_AudioStop: return one(kMediaStop);
    case XF86XK_AudioPlay:
    case XF86XK_AudioPause: return one(kMediaPlayPause);
    case XF86XK_Sleep: return one(kSleep);
    default: return {};
  }
}

vk::Codes vk_codes_of_keycode(std::span<const std::uint32_t> keysyms) {
  // Without this pass a keypad key listed as XK_KP_Home, XK_KP_7 would give kHome (0x24); with it
  // the key gives 0x67.
  for (std::uint32_t ks : keysyms)
    if (keypad_number(ks)) return vk_codes_of_keysym(ks);
  // Keysyms without a code are passed over: for XK_ampersand, XK_1 the first gives nothing and the
  // second gives 0x31.
  for (std::uint32_t ks : keysyms) {
    const vk::Codes codes = vk_codes_of_keysym(ks);
    if (!codes.empty()) return codes;
  }
  return {};
}

}  // namespace sb
