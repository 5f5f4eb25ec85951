#pragma once
// The program's one hotkey registry, with this platform's backends and
// detached action threads. Linux (linux/process_hotkeys_linux.cpp): the
// keyboard sampler chosen at creation (a note on stderr when the keys may not
// work) and a precise QTimer. Windows (win32/process_hotkeys_win32.cpp):
// GetAsyncKeyState and a SetTimer timer with the timer resolution raised.

#include "hotkeys/hotkey_registry.h"

namespace sb {

// Created on the first call (start-up, UI thread) and never destroyed: the
// timer is never stopped and detached action threads may outlive main().
// The exit clean-up calls clear() to release the entries. The first
// registration is made on the thread that runs the event loop (on Linux the
// QCoreApplication must exist by then).
HotkeyRegistry& process_hotkey_registry();

}  // namespace sb
