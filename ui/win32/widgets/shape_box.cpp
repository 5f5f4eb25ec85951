/*
 * Paints a filled rectangle with an outline, and offers messages other than erase and paint to the
 * main window before DefWindowProcW gets them. The control's data is looked up again on each
 * paint, and nothing is drawn when there is none.
 */
#include "ui/win32/widgets/shape_box.h"

#include "ui/win32/main_window.h"
#include "ui/win32/widgets/colour_button.h"
#include "ui/win32/widgets/control_class.h"

namespace sb {
namespace {

void paint_shape(HWND hwnd, HDC dc, const FormControl& control) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, control.fill_brush);
  HBRUSH outline = CreateSolidBrush(colour_ref(control.row->outline, RGB(0, 0, 0)));
  // The outline is built from nested one-pixel frames: a width of 3 draws three, each one pixel
  // further in, and 0 draws none.
  for (int i = 0; i < control.row->outline_width; ++i) {
    FrameRect(dc, &r, outline);
    InflateRect(&r, -1, -1);
  }
  DeleteObject(outline);
}

LRESULT CALLBACK shape_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paint_message(hwnd, message, wparam, [hwnd](HDC dc) {
        if (FormControl* control = MainWindow::control_of(hwnd)) paint_shape(hwnd, dc, *control);
      });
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
  static const wchar_t* const name = register_control_class(L"SbShapeBox", shape_proc);
  return name;
}

}  // namespace sb
