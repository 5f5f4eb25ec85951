// Rate and channel conversion of decoded audio to the output's format (float
// stereo at the output rate). One implementation is built, chosen by CMake;
// its file says why it was chosen.
//
// A clip's output is exactly as long as its input at the output rate:
// nothing is cut at the end and nothing is padded. A converter that holds
// input back (look-ahead) gives it out through drain() once the input has
// ended. One thread at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace sb::engine {

// The most input frames one convert() call takes: one MPEG audio frame.
inline constexpr std::size_t kMaxInFrames = 1152;

class Converter {
 public:
  virtual ~Converter() = default;
  // The most output frames one call with `in_frames` input frames can give.
  virtual std::size_t max_output(std::size_t in_frames) const noexcept = 0;
  // Converts `in_frames` (at most kMaxInFrames) interleaved stereo input
  // frames into stereo frames at `out`, which holds max_output(in_frames) of
  // them; returns how many. `mono`: both channels are the same (a mono frame
  // the decoder spread to both sides).
  virtual std::size_t convert(const float* in, std::size_t in_frames, bool mono,
                              float* out) noexcept = 0;
  // After the last input: gives out up to `capacity` stereo frames still
  // held back; 0 once nothing is left (always, without look-ahead).
  virtual std::size_t drain(float* out, std::size_t capacity) noexcept = 0;
  // Forgets the filter history: the next call starts as a fresh converter.
  virtual void reset() noexcept = 0;
};

// Nullptr when the rates or the channel count can't be converted.
// `in_channels` is the channel count the clip begins with (1 or 2); the input
// is stereo either way. A clip that begins mono is converted as one channel
// for both sides (half the work), and a stereo part after it, if any, as the
// mix of its two channels.
std::unique_ptr<Converter> make_converter(long in_rate, int in_channels, long out_rate);

}  // namespace sb::engine
