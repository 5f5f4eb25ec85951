#pragma once
// KeyboardSampler on Win32: GetAsyncKeyState, in ascending order, once per
// code and sample, for the codes it was told to watch (every code 1..255
// until then); every other word is 0. Each query is a system call (under
// Wine a server request), so a table of eight F-keys costs 12 a tick, not
// 255. Sees the keys whichever program has the focus (under Wine, only while
// one of Wine's windows has it).
//
// Thread rules: UI thread only, as every KeyboardSampler.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class AsyncKeySampler final : public KeyboardSampler {
 public:
  // The system's key-state query; tests hand in one that records the codes.
  using KeyStateQuery = SHORT(WINAPI*)(int code);

  explicit AsyncKeySampler(KeyStateQuery query = ::GetAsyncKeyState);
  void watch(std::span<const std::uint8_t> codes) override;
  void sample(KeyStateSnapshot& out) override;
  // The codes each sample asks: ascending, each once, never 0.
  const std::vector<std::uint8_t>& codes() const { return codes_; }
  // Under Wine a thread's reads can lag another's by a few ticks (its cached
  // key state): a press read as up for a moment is still the same press.
  std::chrono::milliseconds release_settle() const override { return kReleaseSettle; }
  static constexpr std::chrono::milliseconds kReleaseSettle{50};

 private:
  KeyStateQuery query_;
  std::vector<std::uint8_t> codes_;  // ascending, each once, never 0
};

}  // namespace sb
