// The program's eight hotkeys bound to the click handlers of their buttons.
// UI thread; once, from the creation sequence.
#pragma once

#include <functional>
#include <string_view>

#include "hotkeys/hotkey_reach.h"

namespace sb {

// What a click on the named control does, as a hotkey thread runs it: play
// that button's clip, stop playback, or toggle the window (handed to the UI
// thread). Empty for a control that is none of these.
std::function<void()> click_handler_of(std::string_view control_name);

// Registers F10, F5..F9, F3 and F4 in the process's hotkey table.
void register_program_hotkeys();

// Calls `show` with what the window says about where the hotkeys work, now
// and at every change (an empty line: nothing to say). UI thread.
void watch_hotkey_notice(std::function<void(const HotkeyNotice&)> show);

}  // namespace sb
