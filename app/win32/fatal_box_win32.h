// The fatal-error box on Win32: MessageBoxW with the stop icon and one OK
// button, titled "错误", owned by no window and task-modal: while it is up no
// window of the reporting thread takes input, so a click on the board cannot
// call the failing engine again. A message box runs its own message loop, so
// show() works on any thread, the UI thread's or a hotkey thread's, and needs
// no hand-over. Dismissing it ends the process with exit code -1
// (0xFFFFFFFF).
//
// A later report on another thread waits for that end. A later report on the
// box's own thread comes from a message the box's loop dispatched (a timer,
// a posted hand-over, a message sent by another process): it keeps serving
// the thread's messages itself, so that the box still answers, and ends the
// process once the box is dismissed.
#pragma once

#include <atomic>

#include "app/fatal_error.h"

namespace sb {

class Win32FatalBox final : public FatalBox {
 public:
  void show(const std::string& text) override;
  [[noreturn]] void wait_for_end() override;

 private:
  std::atomic<unsigned long> box_thread_{0};
};

}  // namespace sb
