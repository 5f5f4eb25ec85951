// One playing position in a clip: its decoder, its converter to the
// output's format, and the converted audio of the last decoded frame not yet
// mixed. Everything a block of mixing needs is allocated when the voice is
// made or rewound, so mixing never touches the heap.
//
// Clips joined end to end: a change of channel count midway never reaches
// the voice (the decoder always gives stereo), so such a clip plays through.
// A change of rate would need a converter of its own, which mixing does not
// build: the clip ends where its rate changes.
//
// Thread rule: one thread at a time; the owning Stream decides which.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "converter.h"
#include "mp3_source.h"

namespace sb::engine {

class Voice {
 public:
  // Nullptr when the bytes hold no MPEG audio. Nothing is decoded yet.
  static std::unique_ptr<Voice> open(const unsigned char* data, std::size_t size, int output_rate);

  // Back to the first frame, as freshly opened. False when that fails.
  bool rewind();

  // Adds up to `frames` stereo frames, times `volume`, to `out`. False once
  // the clip has ended and all its audio has been given out.
  bool mix_into(float* out, std::size_t frames, float volume) noexcept;

 private:
  Voice(std::unique_ptr<Mp3Source> source, int output_rate);
  // Makes the converter for the source's format unless it already fits.
  // Never on the output's thread.
  bool fit_converter() noexcept;
  // Decodes and converts the next frame into ready_. False at the end.
  bool refill() noexcept;

  std::unique_ptr<Mp3Source> source_;
  std::unique_ptr<Converter> converter_;
  Mp3Format converter_format_;  // the rate, and the channels the clip begins with
  int output_rate_;
  std::vector<float> ready_;  // converted stereo of the last frame
  std::size_t ready_frames_ = 0;
  std::size_t ready_pos_ = 0;
  bool source_done_ = false;  // the decoder gave its last frame of this rate
  bool ended_ = false;
};

}  // namespace sb::engine
