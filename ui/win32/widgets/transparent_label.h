// Transparent labels (透明标签1, 3, 4, 5): text without a background.
//
// A label with text repaints the part of its parent beneath it first (the
// parent paints itself into the label's buffer through WM_PRINTCLIENT) and
// then draws only its text, with ampersands as they are: left-aligned,
// wrapped at words from the top when the row says so, else one line centred
// vertically. A label without text paints nothing, and it is
// WS_EX_TRANSPARENT, so whatever lies beneath it shows (the chat badge under
// 透明标签5). UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace sb {

const wchar_t* transparent_label_class();

// Moves the label by dy pixels from wherever it is now.
void nudge_window(HWND hwnd, int dy);

}  // namespace sb
