#pragma once
// TimerStarter on QTimer: precise timers of the calling thread, ticking
// through its Qt event loop (no tick once the loop has ended).

#include <QTimer>

#include <memory>
#include <vector>

#include "hotkeys/timer_starter.h"

namespace sb {

class QtTimerStarter final : public TimerStarter {
 public:
  // Needs a QCoreApplication and is used on the thread that runs its loop.
  bool start(int period_ms, std::function<void()> on_tick) override;
  // A stopped QTimer leaves the event loop nothing to wake for.
  bool pause() override;
  void resume() override;

  // The timers started so far, for inspection (type, interval).
  const std::vector<std::unique_ptr<QTimer>>& timers() const { return timers_; }

 private:
  std::vector<std::unique_ptr<QTimer>> timers_;
};

}  // namespace sb
