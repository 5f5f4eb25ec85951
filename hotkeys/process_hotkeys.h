#pragma once
// The program's one hotkey registry, with the real backends: the keyboard
// source chosen at creation, a precise QTimer, detached action threads; and
// what the user must be told about where the keys work.

#include <functional>

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/hotkey_registry.h"

namespace sb {

// Created on the first call (start-up, UI thread) and never destroyed: the
// timer is never stopped and detached action threads may outlive main().
// The exit clean-up calls clear() to release the entries. The first
// registration needs the QCoreApplication to exist.
HotkeyRegistry& process_hotkey_registry();

// Calls `listener` now with where the keys work, and again at every change
// (the desktop granted keys, a source failed and the next one took over).
// UI thread. A second listener replaces the first.
void watch_hotkey_status(std::function<void(const HotkeyStatus&)> listener);

}  // namespace sb
