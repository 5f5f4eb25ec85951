#pragma once
// Records the timers started and lets the test deliver their ticks; a paused
// starter delivers none.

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
  bool pause() override {
    if (!can_pause) return false;
    running = false;
    return true;
  }
  void resume() override { running = true; }

  // Delivers one tick of every started timer, unless paused.
  void tick() {
    if (!running) return;
    for (auto& t : ticks_) t();
  }

  bool fail = false;
  bool can_pause = true;
  bool running = true;
  std::vector<int> periods;

 private:
  std::vector<std::function<void()>> ticks_;
};

}  // namespace sb
