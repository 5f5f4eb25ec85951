// The process-wide state start-up creates and the exit clean-up releases.
//
// UI thread only. init_process_state comes before the window is loaded;
// exit_cleanup runs once, after the event loop has ended, so no polling tick
// can walk the hotkey table while it is released.
#pragma once

namespace sb {

class HotkeyRegistry;

// Creates the empty hotkey table (the process's one registry).
void init_process_state();
// Releases every hotkey entry. The table object itself stays: detached
// action threads and the never-stopped timer may still refer to it.
void exit_cleanup();

}  // namespace sb
