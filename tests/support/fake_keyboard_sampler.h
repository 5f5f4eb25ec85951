#pragma once
// A keyboard the test drives: keys held down, and taps (pressed and released
// since the last query) that a sample reports once with only the low bit.
// Safe to drive from another thread than the one sampling.

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>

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

  void sample(KeyStateSnapshot& out) override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::int16_t w = words_[i].load();
      out[i] = w;
      // A tap is reported once, as the low bit is "since the last query".
      if (w == kKeyTappedWord) words_[i].compare_exchange_strong(w, 0);
    }
    samples_.fetch_add(1);
  }

 private:
  std::array<std::atomic<std::int16_t>, 256> words_{};
  std::atomic<int> samples_{0};
};

}  // namespace sb
