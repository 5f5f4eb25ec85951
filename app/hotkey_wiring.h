// The program's eight hotkeys bound to the click handlers of their buttons.
// UI thread; once, from the creation sequence.
#pragma once

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/form_handlers.h"

namespace sb {

// Registers F10, F5..F9, F3 and F4 in `registry`. Each key runs what a click
// on its binding's form row runs with `handlers` (click_of): the same clip,
// the same stop, the same toggle as its button, on the key's action thread.
void register_program_hotkeys(HotkeyRegistry& registry, const FormHandlers& handlers);

// Whether F10 is seen whatever application has the focus (the desktop may
// also have left it out of the keys it granted), so that it can bring back a
// hidden window.
bool f10_seen_everywhere(const HotkeyStatus& status);

}  // namespace sb
