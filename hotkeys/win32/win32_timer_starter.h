#pragma once
// TimerStarter on Win32: SetTimer with no window, so the ticks are delivered
// by the calling thread's message loop (the UI thread's), modal loops (a
// dragged window, a menu, a message box) included. While any timer of
// this starter runs (not while all are paused) it holds the system timer's
// 1 ms resolution (timer_resolution_win32.h): the default 15.6 ms tick would
// stretch a 10 ms period to 15.6 ms and let short presses slip between two
// samples.

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "hotkeys/timer_starter.h"
#include "hotkeys/win32/timer_resolution_win32.h"

namespace sb {

class Win32TimerStarter final : public TimerStarter {
 public:
  explicit Win32TimerStarter(TimerResolution& resolution = TimerResolution::system())
      : resolution_(resolution) {}
  Win32TimerStarter(const Win32TimerStarter&) = delete;
  Win32TimerStarter& operator=(const Win32TimerStarter&) = delete;
  // Kills its timers and gives the timer resolution back.
  ~Win32TimerStarter() override;

  // On the thread whose message loop is to run the ticks.
  bool start(int period_ms, std::function<void()> on_tick) override;
  // Kills the timers; resume() makes them again, each with its period.
  bool pause() override;
  void resume() override;

  // The timers started so far, paused or not (for inspection).
  std::size_t timer_count() const { return timers_.size() + paused_.size(); }

 private:
  struct Timer {
    UINT period_ms;
    std::shared_ptr<std::function<void()>> tick;
  };
  // Sets the system timer and enters it in the tables; false when refused.
  bool make(Timer timer);
  // Holds the resolution while a timer runs, and only then.
  void hold_while_running();

  // By id; a paused timer has none and waits in paused_.
  std::map<UINT_PTR, Timer> timers_;
  std::vector<Timer> paused_;
  TimerResolution& resolution_;
  bool holding_ = false;
};

}  // namespace sb
