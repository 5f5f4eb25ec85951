#pragma once
// Records the timers started and lets the test deliver their ticks.

#include <functional>
#include <vector>

#include "hotkeys/timer_starter.h"

namespace sb {

class FakeTimerStarter final : public TimerStarter {
 public:
  bool start(int period_ms, std::function<void()> on_tick) override {
    if (fail) return false;
    periods.push_back(period_ms);
    ticks_.push_back(std::move(on_tick));
    return true;
  }
  // Delivers one tick of every started timer.
  void tick() {
    for (auto& t : ticks_) t();
  }

  bool fail = false;
  std::vector<int> periods;

 private:
  std::vector<std::function<void()>> ticks_;
};

}  // namespace sb
