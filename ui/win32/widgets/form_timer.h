// 时钟1: an invisible timer of the main window. While its period is above 0
// the window's message loop delivers its tick every period milliseconds on
// the UI thread. Writing a different period restarts it, the same period
// changes nothing, 0 (or less) stops it. UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

class FormTimer {
 public:
  static constexpr UINT_PTR kTimerId = 0x5B01;

  explicit FormTimer(HWND window) : window_(window) {}
  void set_period(int ms);
  int period() const { return period_; }

 private:
  HWND window_;
  int period_ = 0;
};

}  // namespace sb
