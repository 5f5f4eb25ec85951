#include "ui/win32/widgets/transparent_label.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ui/win32/dpi.h"
#include "ui/win32/main_window.h"
#include "ui/win32/widgets/control_class.h"

namespace sb {
namespace {

// The distance between lines: the font's own, or more where the form's face
// is one whose lines stand further apart than its stand-ins' (微软雅黑: 10/7
// of the character height, so that the banner's second line begins where
// the frame's 20-pixel slide brings it into view).
int line_pitch(HDC dc, const FontSpec& spec, int dpi) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int pitch = static_cast<int>(metrics.tmHeight);
  if (spec.face != nullptr && std::string_view(spec.face) == "微软雅黑") {
    const int height = scale_to_dpi(spec.height < 0 ? -spec.height : spec.height, dpi);
    pitch = std::max(pitch, (height * 10 + 6) / 7);
  }
  return pitch;
}

// Paragraphs (split at line breaks) wrapped at words from the top, each
// wrapped line `pitch` pixels below the one before.
void draw_wrapped(HDC dc, std::wstring_view text, const RECT& box, int pitch) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int font_height = std::max(1, static_cast<int>(metrics.tmHeight));
  int top = box.top;
  size_t start = 0;
  while (start <= text.size() && top < box.bottom) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring paragraph(text.substr(start, end - start));
    RECT measure{box.left, 0, box.right, 0};
    DrawTextW(dc, paragraph.c_str(), static_cast<int>(paragraph.size()), &measure,
              DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
    const int lines = std::max(
        1, static_cast<int>((measure.bottom - measure.top + font_height - 1) / font_height));
    if (lines == 1) {
      RECT line{box.left, top, box.right, top + pitch};
      DrawTextW(dc, paragraph.c_str(), static_cast<int>(paragraph.size()), &line,
                DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_TOP);
    } else {
      RECT block{box.left, top, box.right, box.bottom};
      DrawTextW(dc, paragraph.c_str(), static_cast<int>(paragraph.size()), &block,
                DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_TOP);
    }
    top += lines * pitch;
    start = end + 2;
  }
}

void paint_label(HWND hwnd, HDC dc, const FormControl& control) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length == 0) return;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);

  RECT client;
  GetClientRect(hwnd, &client);
  // Only the part to paint (a banner move asks for a few rows).
  RECT box;
  if (GetClipBox(dc, &box) == NULLREGION || !IntersectRect(&box, &box, &client)) return;
  const int width = box.right - box.left, height = box.bottom - box.top;
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old_bitmap = SelectObject(buffer, bitmap);

  // The parent beneath, in the label's coordinates.
  HWND parent = GetParent(hwnd);
  POINT origin{0, 0};
  MapWindowPoints(hwnd, parent, &origin, 1);
  SetViewportOrgEx(buffer, -origin.x - box.left, -origin.y - box.top, nullptr);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(buffer),
               PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(buffer, -box.left, -box.top, nullptr);

  HGDIOBJ old_font = SelectObject(buffer, control.font);
  SetBkMode(buffer, TRANSPARENT);
  SetTextColor(buffer, control.text);
  if ((control.row->flags & kWordWrap) != 0) {
    const MainWindow* window = MainWindow::of(hwnd);
    draw_wrapped(
        buffer, std::wstring_view(text.c_str(), static_cast<size_t>(length)), client,
        line_pitch(buffer, control.row->font, window != nullptr ? window->dpi() : kTableDpi));
  } else {
    DrawTextW(buffer, text.c_str(), length, &client,
              DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  }
  SelectObject(buffer, old_font);

  SetViewportOrgEx(buffer, 0, 0, nullptr);
  BitBlt(dc, box.left, box.top, width, height, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(buffer);
}

void chat_badge(HWND hwnd) {
  FormControl* control = MainWindow::control_of(hwnd);
  MainWindow* window = MainWindow::of(hwnd);
  if (control == nullptr || window == nullptr) return;
  if (control->row->binding == Binding::chat_badge_pressed &&
      window->handlers().chat_badge_pressed) {
    window->handlers().chat_badge_pressed();
  }
}

LRESULT CALLBACK label_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paint_message(hwnd, message, wparam, [hwnd](HDC dc) {
        if (FormControl* control = MainWindow::control_of(hwnd)) paint_label(hwnd, dc, *control);
      });
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_LBUTTONDOWN: chat_badge(hwnd); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

const wchar_t* transparent_label_class() {
  static const wchar_t* const name = register_control_class(L"SbTransparentLabel", label_proc);
  return name;
}

void nudge_window(HWND hwnd, int dy) {
  if (!IsWindow(hwnd)) return;
  FormControl* control = MainWindow::control_of(hwnd);
  MainWindow* window = MainWindow::of(hwnd);
  if (control == nullptr || window == nullptr) return;
  // Moved at 96 dpi and placed at the window's: no rounding piles up.
  RECT place = control->place;
  OffsetRect(&place, 0, dy);
  // The move invalidates the label where it now shows and the part of the
  // parent it uncovered, nothing else; the message loop paints them (the
  // label only the part asked for). Its pixels are not copied along: under
  // Wine the copy ignores the frame's clipping and smears the text over
  // the window. While the window is hidden or minimised the label moves
  // and nothing is invalidated: the window is painted whole when it comes
  // back.
  const bool on_screen = IsWindowVisible(hwnd) != FALSE && IsIconic(window->hwnd()) == FALSE;
  window->set_place(*control, place, on_screen);
}

}  // namespace sb
