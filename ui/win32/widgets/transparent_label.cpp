#include "ui/win32/widgets/transparent_label.h"

#include <string>

#include "ui/win32/main_window.h"

namespace sb {
namespace {

void paint_label(HWND hwnd, HDC dc, const FormControl& control) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length == 0) return;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);

  RECT client;
  GetClientRect(hwnd, &client);
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);

  // The parent beneath, in the label's coordinates.
  HWND parent = GetParent(hwnd);
  POINT origin{0, 0};
  MapWindowPoints(hwnd, parent, &origin, 1);
  SetViewportOrgEx(buffer, -origin.x, -origin.y, nullptr);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(buffer), PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(buffer, 0, 0, nullptr);

  HGDIOBJ old_font = SelectObject(buffer, control.font);
  SetBkMode(buffer, TRANSPARENT);
  SetTextColor(buffer, control.text);
  UINT format = DT_LEFT | DT_NOPREFIX;
  format |= (control.row->flags & kWordWrap) != 0 ? DT_WORDBREAK | DT_TOP : DT_SINGLELINE | DT_VCENTER;
  DrawTextW(buffer, text.c_str(), length, &client, format);
  SelectObject(buffer, old_font);

  BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
}

void chat_badge(HWND hwnd) {
  FormControl* control = MainWindow::control_of(hwnd);
  MainWindow* window = MainWindow::of(hwnd);
  if (control == nullptr || window == nullptr) return;
  if (control->row->binding == Binding::chat_badge_pressed && window->handlers().chat_badge_pressed) {
    window->handlers().chat_badge_pressed();
  }
}

LRESULT CALLBACK label_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (FormControl* control = MainWindow::control_of(hwnd)) paint_label(hwnd, dc, *control);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (FormControl* control = MainWindow::control_of(hwnd)) {
        paint_label(hwnd, reinterpret_cast<HDC>(wparam), *control);
      }
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN:
      chat_badge(hwnd);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

const wchar_t* transparent_label_class() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = label_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"SbTransparentLabel";
    RegisterClassExW(&wc);
    return L"SbTransparentLabel";
  }();
  return name;
}

void nudge_window(HWND hwnd, int dy) {
  if (!IsWindow(hwnd)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(hwnd, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace sb
