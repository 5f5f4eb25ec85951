#pragma once
// A keyboard the test drives: keys held down, and taps (pressed and released
// since the last query) that a sample reports once with only the low bit.
// Once told which codes to watch it reports only those, as the Win32
// sampler does, so every registry test also shows that the registry reads
// no other code. Safe to drive from another thread than the one sampling,
// except change(), which plays the source's event and runs the listener on
// the caller's thread.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class FakeKeyboardSampler final : public KeyboardSampler {
 public:
  void press(std::uint8_t code) { words_[code].store(kKeyDownWord); }
  void release(std::uint8_t code) { words_[code].store(0); }
  void tap(std::uint8_t code) { words_[code].store(kKeyTappedWord); }
  void hold_only(std::initializer_list<std::uint8_t> codes) {
    release_all();
    for (auto c : codes) press(c);
  }
  void release_all() {
    for (auto& w : words_) w.store(0);
  }
  int samples() const { return samples_.load(); }
  // Tells the listener that the keyboard changed, as an event-driven source does.
  void change() {
    if (on_change_) on_change_();
  }
  // Whether the fake claims to report every change (off: a polled source).
  bool reports = false;
  std::chrono::milliseconds settle{0};
  std::chrono::milliseconds release_settle() const override { return settle; }

  void watch_changes(std::function<void()> on_change) override {
    on_change_ = std::move(on_change);
  }
  bool reports_changes() const override { return reports; }
  // What the registry last said of its sampling: paused at rest or not.
  bool told_paused = false;
  void sampling_paused(bool paused) override { told_paused = paused; }
  // The list last given to watch() (empty: never told).
  const std::vector<std::uint8_t>& watched() const { return watched_; }

  void watch(std::span<const std::uint8_t> codes) override {
    watched_.assign(codes.begin(), codes.end());
    std::array<bool, 256> on{};
    for (auto c : codes) on[c] = true;
    for (std::size_t i = 0; i < on.size(); ++i) muted_[i].store(!on[i]);
  }

  void sample(KeyStateSnapshot& out) override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (muted_[i].load()) {
        out[i] = 0;
        continue;
      }
      std::int16_t w = words_[i].load();
      out[i] = w;
      // A tap is reported once, as the low bit is "since the last query".
      if (w == kKeyTappedWord) words_[i].compare_exchange_strong(w, 0);
    }
    samples_.fetch_add(1);
  }

 private:
  std::array<std::atomic<std::int16_t>, 256> words_{};
  std::array<std::atomic<bool>, 256> muted_{};  // not watched: reported 0
  std::vector<std::uint8_t> watched_;
  std::atomic<int> samples_{0};
  std::function<void()> on_change_;
};

}  // namespace sb
