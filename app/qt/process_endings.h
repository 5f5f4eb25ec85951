// The ways the process is ended from outside, each taken onto one of the
// program's own exits.
// - SIGTERM (log-off or shut-down without a session manager, `kill`), SIGHUP
//   (the session's terminal went away) and SIGINT (Ctrl+C): the same path as
//   the close box, handed to the UI thread: the engine is released, the window
//   closes, the exit clean-up runs, status 0.
// - The display connection is lost: no window can be shown or closed any
//   more, so the process ends at once, as the fatal path does (streams
//   flushed, no static destructors under live worker threads), with a line
//   on stderr and status 1 (kLostDisplayExitStatus).
// UI thread; once each, after the QApplication exists.
#pragma once

#include <functional>

namespace sb {

// The status after a lost display: what X clients have always ended with on
// it (Xlib's and Qt's own handlers), kept apart from the fatal box's 255,
// which means the user saw the box.
inline constexpr int kLostDisplayExitStatus = 1;

// Runs `close` on the UI thread when one of the signals arrives.
void close_on_termination_signals(std::function<void()> close);

// Ends the process when the connection to the X display breaks, on
// whichever side notices first: Xlib (the keyboard sampler's connection or
// the toolkit's) or the toolkit's event loop.
void end_on_lost_display();

}  // namespace sb
