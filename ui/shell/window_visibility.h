// The main window's visible state, as showing and hiding see it.
//
// Shown and Hidden alternate; a minimised window counts as shown, and a
// window hidden while minimised comes back minimised.
#pragma once

namespace sb {

class WindowVisibility {
 public:
  virtual ~WindowVisibility() = default;
  virtual bool visible() const = 0;
  // false hides the window and its taskbar button; true shows it again where
  // it was, in the state it had (minimised stays minimised).
  virtual void set_visible(bool shown) = 0;
  // Minimised to a taskbar button (still shown), or restored and activated.
  // A backend whose hidden window can always be called back (a system tray
  // that is always there) need not override these.
  virtual bool minimised() const { return false; }
  virtual void set_minimised(bool /*minimised*/) {}
};

// Reads the state; shown → hide; otherwise reads again and, still hidden,
// shows. Call on the thread that owns the window.
void toggle_visibility(WindowVisibility& window);

// The toggle when a hidden window could not be called back: minimises a
// shown window, restores a minimised one, and shows a hidden one.
void toggle_minimised(WindowVisibility& window);

}  // namespace sb
