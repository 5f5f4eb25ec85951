#pragma once
// Where the hotkeys work, as the user must be told: everywhere, only while
// the board's window has the focus, or nowhere; and, when the desktop grants
// the keys (the global-shortcuts portal), which of them it granted. The
// sentence shown in the window is decided here, in one place, for every
// platform and toolkit.

#include <cstdint>
#include <string>
#include <vector>

namespace sb {

enum class HotkeyReach {
  global,      // seen whatever application has the focus
  focus_only,  // seen only while a window of the board has the focus
  none,        // not seen at all; the buttons still work
};

// A key the desktop granted, and the trigger it fires on now (the user may
// have changed it in the desktop's dialog).
struct GrantedKey {
  std::uint8_t key_code = 0;  // the bound key, as the bindings name it
  std::string trigger;        // as the desktop describes it, e.g. "F5" or "Ctrl+P"
};

struct HotkeyStatus {
  std::string source = "none";  // the keyboard source in use: x11, portal, evdev, win32 or none
  HotkeyReach reach = HotkeyReach::none;
  std::string why;  // why better sources were passed over; empty when none was
  // The desktop decides which keys work (portal): false until it answered,
  // then `granted` lists the keys that work.
  bool granted_by_desktop = false;
  std::vector<GrantedKey> granted;
};

struct HotkeyNotice {
  std::string line;     // one short line for the window, in Chinese; empty = nothing to say
  std::string details;  // the same in English with the reason, for a tooltip and stderr
};

// What the window says about the hotkeys. Nothing while every bound key is
// seen globally on its own key. `bound` lists the bound key codes in order.
HotkeyNotice hotkey_notice(const HotkeyStatus& status, const std::vector<std::uint8_t>& bound);

// "F5" for the code of F5; other keys as "key 0x41".
std::string key_name(std::uint8_t key_code);

}  // namespace sb
