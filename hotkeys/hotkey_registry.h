#pragma once
// The polling hotkey table. Keys are observed, never taken from the focused
// application: every tick samples the keyboard and fires the entries whose
// main key has just gone down with exactly their modifier set. The sampler
// is told which codes the table reads (its main keys, second keys and the
// four modifier codes) whenever an entry is added.
//
// A key counts as released once it has stayed up for the sampler's
// release_settle() since it was last seen down: a shorter gap is the same
// press going on, so a source whose reads lag for a moment fires an entry
// once.
//
// Thread rules: every member is called on the UI thread only (registration,
// the ticks, clear); the table needs no lock. Actions run on threads of their
// own, started through the ThreadStarter, and never touch the registry.
// The sampler, the timer starter and the thread starter must outlive the
// registry; the timer starter must outlive it too or be destroyed first, as
// its timer calls poll_hotkeys.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/thread_starter.h"
#include "hotkeys/timer_starter.h"

namespace sb {

struct HotkeyEntry {
  std::int32_t id = 0;  // 1,000,000 + 1-based position; never 0
  HotkeyHandler handler;
  std::int32_t key_code = 0;    // virtual-key code of the main key, 1..255
  std::int32_t modifiers = 0;   // sum of vk::kModAlt/Control/Shift/Win; 0 = none may be held
  std::int32_t second_key = 0;  // 0 = none, else a key that must be down as well
  bool latched = false;         // main key seen down and not yet seen released
  std::chrono::steady_clock::time_point down_seen{};  // the last tick that saw it down
};

class HotkeyRegistry {
 public:
  static constexpr std::int32_t kFirstId = 1'000'001;
  static constexpr int kDefaultPeriodMs = 10;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `now` is asked once per tick (tests pass a clock of their own).
  HotkeyRegistry(KeyboardSampler& sampler, TimerStarter& timer, ThreadStarter& threads,
                 Clock now = std::chrono::steady_clock::now);
  HotkeyRegistry(const HotkeyRegistry&) = delete;
  HotkeyRegistry& operator=(const HotkeyRegistry&) = delete;

  // Returns the entry's id, or 0 when the key is refused (key code 0, or a
  // key code or second key outside 0..255, which no snapshot holds).
  // The same key, modifiers and second key again replace the handler of the
  // existing entry and keep its id and latch. The first entry starts the
  // polling timer with `period_ms` (10 ms when 0 or below) and listens to the
  // sampler's changes; later periods are ignored and the timer is never
  // started again.
  std::int32_t register_hotkey(HotkeyHandler handler, std::int32_t key_code,
                               std::int32_t modifiers = 0, std::int32_t second_key = 0,
                               std::int32_t period_ms = 0);

  // One tick: sample the keyboard once, then walk the table in order, firing
  // each entry on a new thread as its key goes down. Fired threads start in
  // table order; the tick never waits for them. Then pauses the timer when
  // all is quiet and the sampler reports changes, or resumes it.
  void poll_hotkeys();

  const std::vector<HotkeyEntry>& entries() const { return entries_; }
  // Every code a tick reads, ascending, each once: the main keys, the second
  // keys and Shift, Ctrl, Alt and the left Windows key.
  std::vector<std::uint8_t> watched_codes() const;
  bool timer_started() const { return timer_started_; }
  // False while the ticks are paused at rest.
  bool ticking() const { return timer_started_ && !paused_; }

  // Releases every entry (the exit clean-up). The timer is not touched: a
  // later tick walks an empty table.
  void clear();

 private:
  KeyboardSampler& sampler_;
  TimerStarter& timer_;
  ThreadStarter& threads_;
  Clock now_;
  std::vector<HotkeyEntry> entries_;
  bool timer_started_ = false;
  bool paused_ = false;
};

// The modifier set held in `snapshot`: Alt 18, Ctrl 17, Shift 16 and the left
// Windows key 91 only (the right one, 92, is not looked at).
std::int32_t held_modifiers(const KeyStateSnapshot& snapshot);

}  // namespace sb
