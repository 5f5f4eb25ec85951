// Drawing of the owner-drawn colour buttons (超级按钮1..3): three colour
// pairs (normal, pressed while the left button is held on it, focused), a
// raised edge or a shadow frame, the caption centred and wrapped, moved one
// pixel while pressed, a black frame and a dotted focus rectangle when it
// has the keyboard focus. No hover look. UI thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "ui/form_table.h"

namespace sb {

COLORREF colour_ref(const Rgb& colour, COLORREF fallback);

// `font` is the row's font at `dpi`; the focus rectangle's inset scales with
// it, the 1-pixel frames and the system's edge stay as they are.
void draw_colour_button(const DRAWITEMSTRUCT& item, const ControlRow& row, HFONT font, int dpi);

}  // namespace sb
