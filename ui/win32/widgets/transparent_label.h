// Transparent labels (透明标签1, 3, 4, 5): text without a background.
//
// A label with text repaints the part of its parent beneath it first (the
// parent paints itself into the label's buffer through WM_PRINTCLIENT) and
// then draws only its text, with ampersands as they are: left-aligned,
// wrapped at words from the top when the row says so, else one line centred
// vertically. A label without text paints nothing. A label that lies over
// other controls (透明标签5 over the chat badge) is WS_EX_TRANSPARENT, so
// that they show through it. UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

const wchar_t* transparent_label_class();

// Moves the label by dy pixels at 96 dpi (dy times the window's scale) from
// wherever it is now.
void nudge_window(HWND hwnd, int dy);

}  // namespace sb
