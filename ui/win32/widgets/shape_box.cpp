#include "ui/win32/widgets/shape_box.h"

#include "ui/win32/main_window.h"
#include "ui/win32/widgets/colour_button.h"

namespace sb {
namespace {

void paint_shape(HWND hwnd, HDC dc, const FormControl& control) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, control.fill_brush);
  HBRUSH outline = CreateSolidBrush(colour_ref(control.row->outline, RGB(0, 0, 0)));
  for (int i = 0; i < control.row->outline_width; ++i) {
    FrameRect(dc, &r, outline);
    InflateRect(&r, -1, -1);
  }
  DeleteObject(outline);
}

LRESULT CALLBACK shape_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (FormControl* control = MainWindow::control_of(hwnd)) paint_shape(hwnd, dc, *control);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (FormControl* control = MainWindow::control_of(hwnd)) {
        paint_shape(hwnd, reinterpret_cast<HDC>(wparam), *control);
      }
      return 0;
    default:
      if (MainWindow* window = MainWindow::of(hwnd)) {
        LRESULT result = 0;
        if (window->handle_child_message(message, wparam, lparam, result)) return result;
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

const wchar_t* shape_box_class() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = shape_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"SbShapeBox";
    RegisterClassExW(&wc);
    return L"SbShapeBox";
  }();
  return name;
}

}  // namespace sb
