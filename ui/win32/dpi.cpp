#include "ui/win32/dpi.h"

namespace sb {
namespace {

// The per-monitor functions, where user32 has them (Windows 10 1607 and
// later). Looked up once; a missing one stays null.
struct PerMonitor {
  UINT(WINAPI* dpi_for_window)(HWND) = nullptr;
  UINT(WINAPI* dpi_for_system)() = nullptr;
  int(WINAPI* metrics_for_dpi)(int, UINT) = nullptr;
  BOOL(WINAPI* adjust_for_dpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <class F>
void look_up(HMODULE user32, const char* name, F& out) {
  FARPROC found = GetProcAddress(user32, name);
  // A FARPROC cast to the function's own type, as GetProcAddress asks.
  out = reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
}

const PerMonitor& per_monitor() {
  // A local static: initialised once, and C++ makes other threads wait for it.
  static const PerMonitor functions = [] {
    PerMonitor f;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      look_up(user32, "GetDpiForWindow", f.dpi_for_window);
      look_up(user32, "GetDpiForSystem", f.dpi_for_system);
      look_up(user32, "GetSystemMetricsForDpi", f.metrics_for_dpi);
      look_up(user32, "AdjustWindowRectExForDpi", f.adjust_for_dpi);
    }
    return f;
  }();
  return functions;
}

}  // namespace

int scale_to_dpi(int value, int dpi) {
  return dpi == kTableDpi ? value : MulDiv(value, dpi, kTableDpi);
}

RECT scale_rect_to_dpi(int left, int top, int width, int height, int dpi) {
  // Scaling edges instead of the width keeps neighbours joined. At 120 dpi a box at 5, width 5,
  // spans 6 to 13, and the next one at 10 starts at 13; a width scaled by itself would give 6 and
  // end at 12, leaving a gap.
  return RECT{scale_to_dpi(left, dpi), scale_to_dpi(top, dpi), scale_to_dpi(left + width, dpi),
              scale_to_dpi(top + height, dpi)};
}

int system_dpi() {
  if (per_monitor().dpi_for_system != nullptr)
    return static_cast<int>(per_monitor().dpi_for_system());
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kTableDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kTableDpi;
}

int window_dpi(HWND window) {
  if (per_monitor().dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = per_monitor().dpi_for_window(window);
    // Windows answers 0 for a handle that is not a window; the system DPI stands in.
    if (dpi != 0) return static_cast<int>(dpi);
  }
  return system_dpi();
}

int system_metric(int index, int dpi) {
  if (per_monitor().metrics_for_dpi != nullptr) {
    return per_monitor().metrics_for_dpi(index, static_cast<UINT>(dpi));
  }
  // Without it the metrics are the system DPI's.
  return MulDiv(GetSystemMetrics(index), dpi, system_dpi());
}

HFONT make_gui_font(int dpi) {
  if (dpi == system_dpi()) return nullptr;
  LOGFONTW logical{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logical, &logical) == 0) return nullptr;
  logical.lfHeight = MulDiv(logical.lfHeight, dpi, system_dpi());
  return CreateFontIndirectW(&logical);
}

RECT window_rect_for_client(int client_width, int client_height, DWORD style, DWORD ex_style,
                            int dpi) {
  // The client area sits at 0,0, so the frame's left and top come out negative or zero; the outer
  // size is right minus left and bottom minus top.
  RECT frame{0, 0, client_width, client_height};
  if (per_monitor().adjust_for_dpi != nullptr) {
    per_monitor().adjust_for_dpi(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  return frame;
}

void move_to_suggested_place(HWND window, LPARAM lparam) {
  const auto* suggested = reinterpret_cast<const RECT*>(lparam);
  if (suggested == nullptr) return;
  SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void size_window_for_client(HWND window, int client_width, int client_height, DWORD style,
                            DWORD ex_style, int dpi) {
  const RECT frame = window_rect_for_client(client_width, client_height, style, ex_style, dpi);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client, outer;
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  if (client.right != client_width || client.bottom != client_height) {
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + client_width - client.right,
                 outer.bottom - outer.top + client_height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace sb
