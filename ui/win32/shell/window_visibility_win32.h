// The main window's visible state through ShowWindow: hiding takes the
// taskbar button with it; showing is the plain show command, which keeps
// the place, the size and a minimised state, and activates the window.
// Called on the UI thread (the shell hands the toggle over to it).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "ui/shell/window_visibility.h"

namespace sb {

class Win32WindowVisibility final : public WindowVisibility {
 public:
  explicit Win32WindowVisibility(HWND window) : window_(window) {}
  bool visible() const override { return IsWindowVisible(window_) != FALSE; }
  void set_visible(bool shown) override { ShowWindow(window_, shown ? SW_SHOW : SW_HIDE); }

 private:
  HWND window_;
};

}  // namespace sb
