#pragma once
// The polling-timer seam: starts a periodic timer of the calling (UI) thread.

#include <functional>

namespace sb {

class TimerStarter {
 public:
  virtual ~TimerStarter() = default;
  // Starts a timer that calls `on_tick` every `period_ms` milliseconds on the
  // calling thread, through its event loop, until the starter is destroyed.
  // There is no stop. Returns false when no timer could be made.
  virtual bool start(int period_ms, std::function<void()> on_tick) = 0;
};

}  // namespace sb
