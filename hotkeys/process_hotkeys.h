#pragma once
// The program's one hotkey registry, with the real backends: the keyboard
// sampler chosen at creation (a note on stderr when the keys may not work),
// a precise QTimer, detached action threads.

#include "hotkeys/hotkey_registry.h"

namespace sb {

// Created on the first call (start-up, UI thread) and never destroyed: the
// timer is never stopped and detached action threads may outlive main().
// The exit clean-up calls clear() to release the entries. The first
// registration needs the QCoreApplication to exist.
HotkeyRegistry& process_hotkey_registry();

}  // namespace sb
