// Hands work to the UI thread. Workers never touch a widget: they pass the
// whole read-then-write to the thread that owns the window.
#pragma once

#include <functional>

namespace sb {

class UiHandOver {
 public:
  virtual ~UiHandOver() = default;
  // Runs `work` on the UI thread: at once when called there, else queued to
  // its event loop (and dropped if that loop never runs again).
  virtual void run(std::function<void()> work) = 0;
};

}  // namespace sb
