#pragma once
// The program's one hotkey registry, with this platform's backends and
// detached action threads, and what the user must be told about where the
// keys work. Linux (linux/process_hotkeys_linux.cpp): the keyboard source
// chosen at creation and a precise QTimer. Windows
// (win32/process_hotkeys_win32.cpp): GetAsyncKeyState and a SetTimer timer
// with the timer resolution raised.

#include <functional>

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/hotkey_registry.h"

namespace sb {

// Created on the first call (start-up, UI thread) and never destroyed: the
// timer is never stopped and detached action threads may outlive main().
// The exit clean-up calls clear() to release the entries. The first
// registration is made on the thread that runs the event loop (on Linux the
// QCoreApplication must exist by then).
HotkeyRegistry& process_hotkey_registry();

// Calls `listener` now with where the keys work, and again at every change
// (the desktop granted keys, a source failed and the next one took over).
// UI thread. A second listener replaces the first.
void watch_hotkey_status(std::function<void(const HotkeyStatus&)> listener);

}  // namespace sb
