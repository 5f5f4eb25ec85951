#include "hotkeys/win32/win32_timer_starter.h"

#include <mutex>
#include <utility>

namespace sb {
namespace {

// A windowless timer's callback gets only its id: the ticks are found here.
// Timers tick on their own thread's loop, but starters on several threads
// share this table, hence the lock (never held while a tick runs).
std::mutex g_mutex;
std::map<UINT_PTR, std::weak_ptr<std::function<void()>>>& ticks() {
  static auto* table = new std::map<UINT_PTR, std::weak_ptr<std::function<void()>>>;
  return *table;
}

// Any event id: a timer with no window gets a fresh id from the system.
constexpr UINT_PTR kEventId = 6661;

void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  std::shared_ptr<std::function<void()>> tick;
  {
    std::lock_guard lock(g_mutex);
    const auto it = ticks().find(id);
    if (it != ticks().end()) tick = it->second.lock();
  }
  if (tick) (*tick)();
}

}  // namespace

bool Win32TimerStarter::start(int period_ms, std::function<void()> on_tick) {
  if (period_ms <= 0 || !on_tick) return false;
  const bool made = make(Timer{static_cast<UINT>(period_ms),
                               std::make_shared<std::function<void()>>(std::move(on_tick))});
  hold_while_running();
  return made;
}

void Win32TimerStarter::hold_while_running() {
  const bool running = !timers_.empty();
  if (running == holding_) return;
  if (running) resolution_.hold();
  else resolution_.release();
  holding_ = running;
}

bool Win32TimerStarter::make(Timer timer) {
  std::lock_guard lock(g_mutex);  // the new id is in the table before its first tick
  const UINT_PTR id = ::SetTimer(nullptr, kEventId, timer.period_ms, on_timer);
  if (id == 0) return false;
  ticks()[id] = timer.tick;
  timers_[id] = std::move(timer);
  return true;
}

bool Win32TimerStarter::pause() {
  std::lock_guard lock(g_mutex);
  for (auto& [id, timer] : timers_) {
    ::KillTimer(nullptr, id);
    ticks().erase(id);
    paused_.push_back(std::move(timer));
  }
  timers_.clear();
  hold_while_running();
  return true;
}

void Win32TimerStarter::resume() {
  std::vector<Timer> waiting;
  waiting.swap(paused_);
  for (Timer& timer : waiting) {
    // A timer the system refuses now stays paused, to be tried at the next resume.
    if (!make(timer)) paused_.push_back(std::move(timer));
  }
  hold_while_running();
}

Win32TimerStarter::~Win32TimerStarter() {
  {
    std::lock_guard lock(g_mutex);
    for (const auto& [id, timer] : timers_) {
      ::KillTimer(nullptr, id);
      ticks().erase(id);
    }
  }
  timers_.clear();
  hold_while_running();
}

}  // namespace sb
