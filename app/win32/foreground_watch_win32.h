// Watches the window in front for the one case the hotkeys cannot reach: a
// program of a higher integrity level (run as administrator) in front, see
// hotkeys/win32/foreground_elevation_win32.h. The system tells of each
// change of the foreground (EVENT_SYSTEM_FOREGROUND, out of context, through
// the UI thread's message loop), so nothing polls while the board rests.
//
// Thread rules: UI thread, once per process.
#pragma once

#include <functional>

namespace sb {

// Calls `out_of_reach` on the UI thread the first time the window in front
// is out of the keys' reach, then stops watching: once per session. False
// when the system would not watch (nothing will be told).
bool watch_foreground_elevation(std::function<void()> out_of_reach);

}  // namespace sb
