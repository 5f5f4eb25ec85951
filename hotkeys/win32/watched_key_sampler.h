#pragma once
// The Win32 sampler with a watcher: while the registry's tick rests, a
// thread of its own asks GetAsyncKeyState for the watched codes every
// period, and when it finds one of them down it wakes the UI thread through a
// message-only window. So the registry's 10 ms tick on the UI thread may stop
// while every key is up, and the UI thread (and under Wine the window system
// behind it) rests. Windows has no event for a key pressed in another
// program, hence the watcher's own poll; it asks the same few codes at the
// same period the tick did, costs a sleep and a dozen queries a period, and
// touches nothing of the registry. While the tick runs the watcher waits.
// Its period holds without raising the system's timer rate where the system
// has high-resolution timers; elsewhere it lasts one system tick (15.6 ms):
// a press shorter than that may then be missed at rest, none longer.
//
// A press the watcher saw is kept for the UI thread's next sample, so a key
// released before the wake was handled still reaches the registry as down
// once (it would have been seen by the tick that no longer runs).
//
// Thread rules: construct, watch(), watch_changes(), sample(),
// sampling_paused() and destroy on the UI thread, the thread whose message
// loop runs the wakes. The watcher thread starts with watch_changes() and
// only reads the codes (under a lock) and posts; the listener runs on the UI
// thread from its message loop.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/win32/async_key_sampler.h"

namespace sb {

class WatchedKeySampler final : public KeyboardSampler {
 public:
  static constexpr int kDefaultPeriodMs = 10;

  explicit WatchedKeySampler(AsyncKeySampler::KeyStateQuery query = ::GetAsyncKeyState,
                             int period_ms = kDefaultPeriodMs);
  WatchedKeySampler(const WatchedKeySampler&) = delete;
  WatchedKeySampler& operator=(const WatchedKeySampler&) = delete;
  // Stops the watcher (within one period) and removes its window.
  ~WatchedKeySampler() override;

  void watch(std::span<const std::uint8_t> codes) override;
  void sample(KeyStateSnapshot& out) override;
  // Starts the watcher on the first call; without a window or a thread it
  // stays off (stderr says why) and the registry keeps its ticks.
  void watch_changes(std::function<void()> on_change) override;
  bool reports_changes() const override { return watching_; }
  void sampling_paused(bool paused) override;
  // The watcher's reads and the UI thread's can disagree for a moment.
  std::chrono::milliseconds release_settle() const override {
    return AsyncKeySampler::kReleaseSettle;
  }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void watcher();
  bool start_watcher();

  AsyncKeySampler sampler_;  // the UI thread's queries
  const AsyncKeySampler::KeyStateQuery query_;
  const std::chrono::milliseconds period_;
  std::function<void()> on_change_;
  HWND window_ = nullptr;
  bool watching_ = false;
  std::thread thread_;

  std::mutex mutex_;  // guards the three below
  std::vector<std::uint8_t> codes_;
  std::vector<std::uint8_t> seen_down_;  // held for the next sample
  bool wake_posted_ = false;

  std::atomic<bool> stop_{false};
  // True while the UI thread's tick rests: the watcher polls. Otherwise it
  // waits for `rest_begun_`, set (auto-reset) when a rest begins and to stop.
  std::atomic<bool> resting_{false};
  HANDLE rest_begun_ = nullptr;
};

}  // namespace sb
