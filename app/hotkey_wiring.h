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

// Whether F10 is seen whatever application has the focus (the desktop may
// also have left it out of the keys it granted), so that it can bring back a
// hidden window. As last reported to watch_hotkey_notice; false before.
bool f10_reaches_a_hidden_window();
bool f10_seen_everywhere(const HotkeyStatus& status);

}  // namespace sb
