// What the form's own window classes (picture box, shape box, transparent
// label) share: their registration and their two paint messages.
// UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

// Registers the class `name` with `proc`, an arrow cursor and no background
// brush (each control paints all of itself); returns `name`. Call it once,
// from a function-local static.
const wchar_t* register_control_class(const wchar_t* name, WNDPROC proc);

// WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (into the DC
// the message brings): `paint(dc)`, then 0, which both messages expect.
template <class Paint>
LRESULT paint_message(HWND hwnd, UINT message, WPARAM wparam, Paint paint) {
  if (message == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wparam));
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(dc);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace sb
