// The window's dots per inch, and the control table's geometry (given at 96
// dpi) scaled to it. The per-monitor functions of Windows 10 are looked up
// at run time: Windows 7 and 8 have none, and there the system DPI is used.
// At 96 dpi every value is its own: the window is the table's to the pixel.
//
// Thread rules: any thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

inline constexpr int kTableDpi = 96;

// `value` (at 96 dpi) at `dpi`, rounded to the nearest pixel.
int scale_to_dpi(int value, int dpi);
// A rectangle's edges each scaled, so that controls that meet at 96 dpi
// still meet.
RECT scale_rect_to_dpi(int left, int top, int width, int height, int dpi);

// The DPI of the system (the primary monitor's at log-on).
int system_dpi();
// The DPI of the monitor `window` is on for a per-monitor aware process;
// the system DPI where Windows cannot tell.
int window_dpi(HWND window);
// GetSystemMetrics at `dpi` (SM_CXSMICON and the like).
int system_metric(int index, int dpi);
// The system's GUI font (DEFAULT_GUI_FONT, made for the system DPI) at
// `dpi`: a new font the caller deletes, or nullptr when the stock font is
// the one (at the system DPI) or no font could be made.
HFONT make_gui_font(int dpi);
// The outer size of a window with that client area, style and DPI.
RECT window_rect_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                            int dpi);
// WM_DPICHANGED's `lparam`, the system's suggested rectangle: `window`
// moved to its place (the size is the window's own at the new DPI).
void move_to_suggested_place(HWND window, LPARAM lparam);
// Sizes `window` (its place kept) so that its client area is that size at
// `dpi`: the frame computed for the DPI, mended once where the system draws
// another (Wine's window manager, a frame of another DPI).
void size_window_for_client(HWND window, int client_width, int client_height, DWORD style,
                            DWORD ex_style, int dpi);

}  // namespace sb
