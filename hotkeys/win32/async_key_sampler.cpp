/*
 * Fills a key-state snapshot by asking the system for one word per watched code, from a list that
 * watch() replaces.
 */
#include "hotkeys/win32/async_key_sampler.h"

#include <algorithm>

namespace sb {

AsyncKeySampler::AsyncKeySampler(KeyStateQuery query) : query_(query) {
  codes_.reserve(255);
  for (int code = 1; code <= 255; ++code) codes_.push_back(static_cast<std::uint8_t>(code));
}

void AsyncKeySampler::watch(std::span<const std::uint8_t> codes) {
  codes_.assign(codes.begin(), codes.end());
  // std::unique drops only neighbouring repeats, so the sort must come first: {0x70, 0, 0x70} ends
  // as {0x70}.
  std::sort(codes_.begin(), codes_.end());
  codes_.erase(std::unique(codes_.begin(), codes_.end()), codes_.end());
  // Index 0 is no key.
  codes_.erase(std::remove(codes_.begin(), codes_.end(), std::uint8_t{0}), codes_.end());
}

void AsyncKeySampler::sample(KeyStateSnapshot& out) {
  out.fill(0);
  for (const std::uint8_t code : codes_) out[code] = static_cast<std::int16_t>(query_(code));
}

}  // namespace sb
