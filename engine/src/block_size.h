// How many frames the device asks for at a time. A smaller block starts a
// sound sooner (a play waits for the next block, and the sound server holds
// about one block ahead), but gives the machine less slack: a device thread
// that comes late by more than the audio buffered ahead leaves the stream
// dry, and the listener hears a click. So a device starts small and, once it
// has fallen behind, opens with a larger block the next time it wakes.
#pragma once

#include <cstdint>

namespace sb::engine {

inline constexpr int kFirstBlockFrames = 256;     // 5.8 ms at 44.1 kHz
inline constexpr int kLargestBlockFrames = 1024;  // SDL's pulse driver holds one ahead

// True when the gap between two pulls of `frames` frames at `rate` was long
// enough for the buffered audio (this block and the one the sound server
// holds) to run out.
// (A gap of any length compares without overflow: a machine may sleep while
// the device is open.)
inline bool fell_behind(std::int64_t gap_ns, int frames, int rate) {
  return gap_ns > std::int64_t{2} * frames * 1'000'000'000 / rate;
}

// The block for the next opening: doubled, up to the largest, after falling
// behind; never made smaller again.
inline int next_block_frames(int frames, bool behind) {
  if (!behind || frames >= kLargestBlockFrames) return frames;
  return frames * 2 > kLargestBlockFrames ? kLargestBlockFrames : frames * 2;
}

}  // namespace sb::engine
