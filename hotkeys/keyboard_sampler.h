#pragma once
// The keyboard-state seam: one call samples the whole keyboard.

#include <array>
#include <cstdint>
#include <functional>

namespace sb {

// One key-state word per virtual-key code (index = code, 0..255; index 0 is
// never set). High bit set = the key is down now. Other bits carry nothing the
// registry looks at: a word with only its low bit set (pressed since the last
// query, up again) counts as up.
using KeyStateSnapshot = std::array<std::int16_t, 256>;

inline constexpr std::int16_t kKeyDownWord = INT16_MIN;  // 0x8000
inline constexpr std::int16_t kKeyTappedWord = 0x0001;

constexpr bool key_down(std::int16_t word) { return (word & kKeyDownWord) != 0; }

class KeyboardSampler {
 public:
  virtual ~KeyboardSampler() = default;
  // Overwrites every word of `out` with the state of the keyboard now.
  // Called on the UI thread only; never blocks for long and never fails:
  // a backend that loses its keyboard reports every key up.
  virtual void sample(KeyStateSnapshot& out) = 0;

  // Sources that hear of every change of the keyboard (a key event, a signal,
  // a readable device) call `on_change` after each one, on the UI thread
  // from its event loop and never from inside sample(); the caller may
  // sample at once. A second call replaces the first listener.
  virtual void watch_changes(std::function<void()> on_change) { (void)on_change; }
  // True while every change reaches the listener, so that sampling may stop
  // while no key is down. False (the default): only sampling sees a change.
  virtual bool reports_changes() const { return false; }
};

// Reports every key up: the board without a usable keyboard source still
// works by mouse.
class NoKeyboardSampler final : public KeyboardSampler {
 public:
  void sample(KeyStateSnapshot& out) override { out.fill(0); }
  // Nothing ever changes, so nothing goes unreported.
  bool reports_changes() const override { return true; }
};

}  // namespace sb
