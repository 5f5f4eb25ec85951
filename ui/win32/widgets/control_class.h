// What the form's own window classes (picture box, shape box, transparent
// label) share: their registration and their two paint messages; and the
// registration of the board's top-level windows (the window, the remote's
// dialog). UI thread only.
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

// Registers the top-level class `name` with `proc`, the program's icon, an
// arrow cursor and the dialog colour as background; whether it could.
bool register_top_level_class(const wchar_t* name, WNDPROC proc);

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
