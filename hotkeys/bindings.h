#pragma once
// The program's eight hotkeys. Each runs the click handler of one control on
// the action thread, so a key does exactly what its button does.

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "hotkeys/hotkey_registry.h"

namespace sb {

struct HotkeyBinding {
  std::int32_t key_code;
  std::string_view control_name;  // UTF-8 object name of the button
  // What the key does, in Chinese and English, for a desktop that asks the
  // user to confirm global shortcuts.
  std::string_view description;
};

// In registration order; ids follow from it (F10 is 1,000,001 ... F4 1,000,008).
inline constexpr std::array<HotkeyBinding, 8> kHotkeyBindings{{
    {121, "按钮91", "显示/隐藏音效板窗口 · Show or hide the soundboard"},  // F10
    {116, "按钮1", "播放“段子笑声” · Play the joke laughter"},             // F5
    {117, "按钮2", "播放“宝宝笑声” · Play the baby laughter"},             // F6
    {118, "按钮3", "播放“多人笑声” · Play the group laughter"},            // F7
    {119, "按钮4", "播放“群众笑声” · Play the crowd laughter"},            // F8
    {120, "按钮5", "播放“暴笑声” · Play the roaring laughter"},            // F9
    {114, "按钮12", "播放“尖叫声” · Play the scream"},                     // F3
    {115, "超级按钮1", "停止播放 · Stop playback"},                        // F4
}};

// The bound keys' codes, in registration order.
std::vector<std::uint8_t> bound_key_codes();

// Returns the click handler of the named control. The handler is called on a
// hotkey thread, not the UI thread: it must be safe there (play_clip and
// stop_playback lock; toggle_main_window hands itself to the UI thread).
using ClickHandlerLookup = std::function<std::function<void()>(std::string_view control_name)>;

// Registers the eight bindings in order, no modifiers, no second key, default
// period (10 ms). The lookup is called once per binding, here; an empty
// handler makes its key do nothing. Call on the UI thread.
void register_bindings(HotkeyRegistry& registry, const ClickHandlerLookup& click_handler_of);

}  // namespace sb
