/*
 * Paints one owner-drawn button in a fixed order: focus frame, face, edge, caption and focus dots,
 * each over what came before. The item state picks one text and fill pair from the row, and
 * colour_ref replaces an unset colour with the system's button colour. The face brush is made and
 * freed here, while the caller's font is only selected for the caption and then put back.
 */
#include "ui/win32/widgets/colour_button.h"

#include <string>

#include "ui/win32/dpi.h"

namespace sb {

COLORREF colour_ref(const Rgb& colour, COLORREF fallback) {
  return colour.set() ? RGB(colour.r, colour.g, colour.b) : fallback;
}

void draw_colour_button(const DRAWITEMSTRUCT& item, const ControlRow& row, HFONT font, int dpi) {
  HDC dc = item.hDC;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // Pressed wins over focused, because a button held down can carry both state bits.
  const Rgb& text = pressed ? row.pressed_text : focused ? row.focused_text : row.text_colour;
  const Rgb& fill = pressed ? row.pressed_fill : focused ? row.focused_fill : row.background;

  RECT r = item.rcItem;
  if (focused) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The frame takes one pixel on each side, so a 100 x 30 item leaves 98 x 28 for the face and
    // edge.
    InflateRect(&r, -1, -1);
  }
  HBRUSH face = CreateSolidBrush(colour_ref(fill, GetSysColor(COLOR_BTNFACE)));
  FillRect(dc, &r, face);
  DeleteObject(face);
  if (pressed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  }

  const int length = GetWindowTextLengthW(item.hwndItem);
  // One character more than the text, for the terminator that GetWindowTextW writes; the resize
  // drops it again.
  std::wstring caption(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(item.hwndItem, caption.data(), length + 1);
  caption.resize(static_cast<size_t>(length));

  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour_ref(text, GetSysColor(COLOR_BTNTEXT)));
  // Centred both ways: measure the wrapped block, then place it.
  RECT block = r;
  constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  DrawTextW(dc, caption.c_str(), length, &block, kFormat | DT_CALCRECT);
  const int block_height = block.bottom - block.top;
  RECT place = r;
  // A 16-pixel block in a 30-pixel face starts 7 pixels down.
  place.top = r.top + (r.bottom - r.top - block_height) / 2;
  place.bottom = place.top + block_height;
  if (pressed) OffsetRect(&place, 1, 1);
  DrawTextW(dc, caption.c_str(), length, &place, kFormat);
  SelectObject(dc, old_font);

  if (focused) {
    RECT dots = item.rcItem;
    const int inset = scale_to_dpi(3, dpi);
    InflateRect(&dots, -inset, -inset);
    // DrawFocusRect takes its dot pattern from the DC's text and background colours, so the
    // caption's colour must not stay set.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &dots);
  }
}

}  // namespace sb
