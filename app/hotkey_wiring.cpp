/*
 * Turns control names into actions for the hotkeys and tracks whether F10 works outside the
 * program. Registration hands click_handler_of to the binding table, so a hotkey does what its
 * button does. Status changes update one shared flag, which f10_reaches_a_hidden_window reads.
 */
#include "app/hotkey_wiring.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "assets/clip_catalogue.h"
#include "audio/playback.h"
#include "hotkeys/bindings.h"
#include "hotkeys/process_hotkeys.h"
#include "hotkeys/virtual_keys.h"
#include "ui/shell/shell.h"

namespace sb {

std::function<void()> click_handler_of(std::string_view control) {
  if (control == "按钮91") return [] { toggle_main_window(); };
  if (control == "超级按钮1") return [] { stop_playback(); };
  constexpr std::string_view kButton = "按钮";
  if (!control.starts_with(kButton) || control.size() == kButton.size()) return {};
  int number = 0;
  for (char c : control.substr(kButton.size())) {
    // The limit is tested before the multiplication, so number never exceeds 10009 and cannot
    // overflow: at 1001 a further digit yields an empty handler.
    if (c < '0' || c > '9' || number > 1000) return {};
    number = number * 10 + (c - '0');
  }
  const CatalogueRow* row = catalogue_row_of_button(number);
  if (row == nullptr) return {};
  // The handler keeps its own copy of the clip, not the row pointer.
  const Clip clip = row->clip;
  return [clip] { play_clip(clip); };
}

void register_program_hotkeys() { register_bindings(process_hotkey_registry(), click_handler_of); }

namespace {
// Written and read on the UI thread; atomic so that a reader elsewhere sees
// a whole value.
std::atomic<bool> g_f10_everywhere{false};
}  // namespace

bool f10_seen_everywhere(const HotkeyStatus& status) {
  if (status.reach != HotkeyReach::global) return false;
  if (!status.granted_by_desktop) return true;
  // Function-key codes are consecutive, so F1 plus nine is F10.
  constexpr std::uint8_t kF10 = vk::kF1 + 9;
  return std::any_of(status.granted.begin(), status.granted.end(),
                     [](const GrantedKey& k) { return k.key_code == kF10; });
}

void watch_hotkey_notice(std::function<void(const HotkeyNotice&)> show) {
  watch_hotkey_status([show = std::move(show)](const HotkeyStatus& status) {
    // Stored before show runs, so a callback that asks about F10 gets the new answer.
    g_f10_everywhere.store(f10_seen_everywhere(status));
    show(hotkey_notice(status, bound_key_codes()));
  });
}

bool f10_reaches_a_hidden_window() { return g_f10_everywhere.load(); }

}  // namespace sb
