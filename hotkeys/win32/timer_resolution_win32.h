#pragma once
// The system timer's 1 ms resolution and the waits that need it.
//
// A 10 ms period needs the system's tick below its default 15.6 ms, or
// SetTimer and Sleep round every period up to 15.6 ms. Raising it
// (timeBeginPeriod) raises the whole system's timer rate on Windows 7 to 10
// 1909, which costs battery, so it is held only while something ticks:
// TimerResolution counts the holds of the process and raises the rate on the
// first, gives it back on the last. PeriodSleeper waits one period without
// raising it at all where the system has high-resolution waitable timers
// (Windows 10 1803 and later).
//
// Thread rules: TimerResolution may be held and released from any thread;
// a PeriodSleeper belongs to the thread that sleeps on it.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace sb {

class TimerResolution {
 public:
  // The process's own: timeBeginPeriod(1) and timeEndPeriod(1) of the
  // system's winmm.dll, bound by full path at the first hold.
  static TimerResolution& system();

  // `raise` asks for the 1 ms rate (false: refused, nothing to give back);
  // `lower` gives it back.
  TimerResolution(std::function<bool()> raise, std::function<void()> lower);
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;

  void hold();
  // Each hold() is matched by one release().
  void release();

  // Whether the rate is raised now (for inspection).
  bool raised() const;

 private:
  const std::function<bool()> raise_;
  const std::function<void()> lower_;
  mutable std::mutex mutex_;
  int holds_ = 0;
  bool raised_ = false;
};

// Waits of one period for a polling thread. A high-resolution waitable timer
// keeps the period exact on its own; without one the wait is Sleep at the
// system's current rate, so a 10 ms period lasts one tick (15.6 ms by
// default) and nothing of the system changes. (Under Wine, Sleep, which
// keeps the period there.)
class PeriodSleeper {
 public:
  explicit PeriodSleeper(std::chrono::milliseconds period);
  PeriodSleeper(const PeriodSleeper&) = delete;
  PeriodSleeper& operator=(const PeriodSleeper&) = delete;
  ~PeriodSleeper();

  void sleep();
  bool high_resolution() const { return timer_ != nullptr; }

 private:
  const std::chrono::milliseconds period_;
  HANDLE timer_ = nullptr;
};

}  // namespace sb
