#pragma once
// The program's eight hotkeys. Each runs the click handler of one control on
// the action thread, so a key does exactly what its button does.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "hotkeys/hotkey_registry.h"

namespace sb {

struct HotkeyBinding {
  std::int32_t key_code;
  std::string_view control_name;  // UTF-8 object name of the button
};

// In registration order; ids follow from it (F10 is 1,000,001 ... F4 1,000,008).
inline constexpr std::array<HotkeyBinding, 8> kHotkeyBindings{{
    {121, "按钮91"},     // F10: toggle_main_window
    {116, "按钮1"},      // F5
    {117, "按钮2"},      // F6
    {118, "按钮3"},      // F7
    {119, "按钮4"},      // F8
    {120, "按钮5"},      // F9
    {114, "按钮12"},     // F3
    {115, "超级按钮1"},  // F4: stop_playback
}};

// Returns the click handler of the named control. The handler is called on a
// hotkey thread, not the UI thread: it must be safe there (play_clip and
// stop_playback lock; toggle_main_window hands itself to the UI thread).
using ClickHandlerLookup = std::function<std::function<void()>(std::string_view control_name)>;

// Registers the eight bindings in order, no modifiers, no second key, default
// period (10 ms). The lookup is called once per binding, here; an empty
// handler makes its key do nothing. Call on the UI thread.
void register_bindings(HotkeyRegistry& registry, const ClickHandlerLookup& click_handler_of);

}  // namespace sb
