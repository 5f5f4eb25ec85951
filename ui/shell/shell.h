// Showing and hiding the main window, its tray events and its close query.
//
// Shell ties the window's visible state, the hand-over to the UI thread and
// the engine release together. The program's Board owns the one Shell
// (never destroyed: hotkey threads may still call in at exit).
#pragma once

#include <functional>

namespace sb {

class UiHandOver;
class WindowVisibility;

// Tray event kinds: left button released over the icon, left double-click,
// right button released or context request. Every kind toggles.
enum TrayEventKind : int { kTrayLeftRelease = 1, kTrayDoubleClick = 2, kTrayContext = 3 };

class Shell {
 public:
  // `release_engine` is the engine's Free call; its result does not matter.
  // `can_call_back` tells, on the UI thread, whether a hidden window could be
  // brought back (a tray host shows the icon, or the keys are seen in every
  // application); when it says no, the toggle minimises instead of hiding,
  // so that the window is never left out of reach. Empty: always yes.
  Shell(WindowVisibility& window, UiHandOver& ui, std::function<void()> release_engine,
        std::function<bool()> can_call_back = {});

  // Any thread: the read-then-write runs whole on the UI thread.
  void toggle_main_window();
  // UI thread. The kind is not looked at.
  void handle_tray_event(int kind);
  // UI thread. Releases the engine and lets the close go ahead.
  void handle_close_query();

 private:
  WindowVisibility& window_;
  UiHandOver& ui_;
  std::function<void()> release_engine_;
  std::function<bool()> can_call_back_;
};

}  // namespace sb
