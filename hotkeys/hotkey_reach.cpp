/*
 * Turns the state of the hotkeys into two texts for the user, a short Chinese line and longer
 * English details. hotkey_notice picks the case by reach; only global reach with keys granted by
 * the desktop goes on to granted_notice, which compares the granted keys with the bound ones. An
 * empty notice means there is nothing to tell. No state is kept between calls.
 */
#include "hotkeys/hotkey_reach.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

// Passing both end iterators makes texts of different length unequal. "f5" matches "F5", but
// "Ctrl+F5" does not. The casts are needed because tolower is undefined for negative char values.
bool same_trigger(const std::string& trigger, const std::string& key) {
  return std::equal(trigger.begin(), trigger.end(), key.begin(), key.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

HotkeyNotice granted_notice(const HotkeyStatus& status, const std::vector<std::uint8_t>& bound) {
  std::vector<GrantedKey> live;
  // Grants for keys that are not bound are dropped, so the size of live can be compared with that
  // of bound.
  for (const GrantedKey& g : status.granted) {
    if (std::find(bound.begin(), bound.end(), g.key_code) != bound.end()) live.push_back(g);
  }
  std::sort(live.begin(), live.end(),
            [](const GrantedKey& a, const GrantedKey& b) { return a.key_code < b.key_code; });
  // With no key bound both lists are empty and this holds, so it must be tested before
  // live.empty() is taken for a refusal.
  const bool all_as_asked =
      live.size() == bound.size() && std::all_of(live.begin(), live.end(), [](const GrantedKey& g) {
        return g.trigger.empty() || same_trigger(g.trigger, key_name(g.key_code));
      });
  if (all_as_asked) return {};
  if (live.empty()) {
    return {"注意：桌面没有授权全局快捷键，快捷键不可用，请用鼠标点击按钮。",
            "The desktop granted none of the board's shortcuts, so the hotkeys do not work; "
            "the buttons still do. Allow them in the desktop's shortcut settings and start the "
            "board again."};
  }
  std::string zh = "桌面授权的快捷键：";
  std::string en = "The desktop granted only these shortcuts (key = the trigger it fires on): ";
  for (std::size_t i = 0; i < live.size(); ++i) {
    std::string item = key_name(live[i].key_code);
    // The trigger is added only where it differs: F5 moved to Ctrl+P reads "F5=Ctrl+P".
    if (!live[i].trigger.empty() && !same_trigger(live[i].trigger, item)) {
      item += "=" + live[i].trigger;
    }
    zh += (i ? "、" : "") + item;
    en += (i ? ", " : "") + item;
  }
  zh += live.size() < bound.size() ? "；其余快捷键无效。" : "。";
  en += live.size() < bound.size() ? "; the other keys do nothing." : ".";
  return {zh, en};
}

}  // namespace

std::string key_name(std::uint8_t key_code) {
  char text[16];
  // The range is half open and covers F1 to F24; kF1 + 4 gives 4 + 1, so "F5".
  if (key_code >= vk::kF1 && key_code < vk::kF1 + 24) {
    std::snprintf(text, sizeof text, "F%d", key_code - vk::kF1 + 1);
  } else {
    std::snprintf(text, sizeof text, "key 0x%02X", key_code);
  }
  return text;
}

HotkeyNotice hotkey_notice(const HotkeyStatus& status, const std::vector<std::uint8_t>& bound) {
  const std::string because = status.why.empty() ? "" : " (" + status.why + ")";
  switch (status.reach) {
    case HotkeyReach::focus_only:
      return {
          "注意：快捷键仅在本软件窗口激活时有效；桌面支持全局快捷键或可读取输入设备时才全局有效。",
          "The hotkeys work only while the board's window has the focus" + because +
              ". To use them from any application, use a desktop with the global-shortcuts "
              "portal (KDE Plasma 5.27 or later, GNOME 48 or later, Hyprland) or give this "
              "user read access to the input devices (the 'input' group)."};
    case HotkeyReach::none:
      return {"注意：无法读取键盘，快捷键不可用，请用鼠标点击按钮。",
              "The hotkeys do not work: the keyboard cannot be read" + because +
                  ". The buttons still work."};
    case HotkeyReach::global:
      // Until the desktop has answered, granted_by_desktop is false and nothing is said, so
      // waiting is not reported as a refusal.
      if (status.granted_by_desktop) return granted_notice(status, bound);
      return {};
  }
  return {};
}

}  // namespace sb
