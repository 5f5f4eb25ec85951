#pragma once
// The polling-timer seam: starts a periodic timer of the calling (UI) thread.

#include <functional>

namespace sb {

class TimerStarter {
 public:
  virtual ~TimerStarter() = default;
  // Starts a timer that calls `on_tick` every `period_ms` milliseconds on the
  // calling thread, through its event loop, until the starter is destroyed.
  // Only pause() stops it. Returns false when no timer could be made.
  virtual bool start(int period_ms, std::function<void()> on_tick) = 0;

  // Stops the ticks of every timer started here until resume(); false where
  // timers cannot be stopped (they go on ticking). Calling thread only.
  virtual bool pause() { return false; }
  // Ticks again, the first one a whole period from now.
  virtual void resume() {}
};

}  // namespace sb
