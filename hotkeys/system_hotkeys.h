#pragma once
// SystemHotkeys: the board's hotkey registry with this platform's backends
// and detached action threads, and what the user must be told about where
// the keys work. Linux (linux/system_hotkeys_linux.cpp): the keyboard source
// chosen at creation and a precise QTimer. Windows
// (win32/system_hotkeys_win32.cpp): GetAsyncKeyState and a SetTimer timer
// with the timer resolution raised.
//
// Thread rules: UI thread only. Made once by the program and never
// destroyed: the timer is never stopped and detached action threads may
// outlive main(); the exit clean-up calls registry().clear() instead. Made
// on the thread that runs the event loop (on Linux the QCoreApplication must
// exist by then).

#include <functional>
#include <memory>

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/hotkey_registry.h"

namespace sb {

class SystemHotkeys {
 public:
  virtual ~SystemHotkeys() = default;
  virtual HotkeyRegistry& registry() = 0;
  // Calls `listener` now with where the keys work, and again at every change
  // (the desktop granted keys, a source failed and the next one took over).
  // A second listener replaces the first.
  virtual void watch_status(std::function<void(const HotkeyStatus&)> listener) = 0;
};

// This platform's hotkeys.
std::unique_ptr<SystemHotkeys> make_system_hotkeys();

}  // namespace sb
