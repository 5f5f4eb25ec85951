#pragma once
// The keyboard-state seam: one call samples the whole keyboard.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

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
  // The caller stopped sampling at rest (true) or samples again at its
  // period (false). A source that finds changes by polling of its own polls
  // only while the caller rests. UI thread.
  virtual void sampling_paused(bool paused) { (void)paused; }
  // The only codes the caller reads from now on (ascending, each once; a
  // later call replaces the list). A sampler whose cost grows with the codes
  // it asks about may leave every other word 0; one never told samples all.
  // UI thread, between samples.
  virtual void watch(std::span<const std::uint8_t> codes) { (void)codes; }
  // How long a key must stay up, since it was last seen down, before the
  // caller counts it released. 0 (the default): every up is a release, for a
  // source that hears of each change as it happens. A source whose reads can
  // lag the keyboard for a moment asks for more, so that a press it reads as
  // up, down again stays one press.
  virtual std::chrono::milliseconds release_settle() const { return {}; }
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
