#include "voice.h"

#include <algorithm>
#include <new>
#include <span>

namespace sb::engine {
namespace {

// The most samples per channel one MPEG audio frame holds (Layer II/III at
// MPEG-1 rates); MPEG-2 and 2.5 frames hold half.
constexpr std::size_t kMaxFrameSamples = kMaxInFrames;

}  // namespace

std::unique_ptr<Voice> Voice::open(const unsigned char* data, std::size_t size, int output_rate) {
  auto source = Mp3Source::open(data, size);
  if (!source) return nullptr;
  std::unique_ptr<Voice> voice(new (std::nothrow) Voice(std::move(source), output_rate));
  if (!voice || !voice->fit_converter()) return nullptr;
  return voice;
}

Voice::Voice(std::unique_ptr<Mp3Source> source, int output_rate)
    : source_(std::move(source)), output_rate_(output_rate) {}

bool Voice::fit_converter() noexcept {
  const Mp3Format f{source_->format().rate, source_->frame_is_mono() ? 1 : 2};
  if (converter_ && f.rate == converter_format_.rate && f.channels == converter_format_.channels) {
    return true;
  }
  try {
    auto fresh = make_converter(f.rate, f.channels, output_rate_);
    if (!fresh) return false;
    ready_.resize(2 * fresh->max_output(kMaxFrameSamples));
    converter_ = std::move(fresh);
  } catch (...) {
    return false;
  }
  converter_format_ = f;
  return true;
}

bool Voice::rewind() {
  if (!source_->rewind() || !fit_converter()) return false;
  converter_->reset();
  ready_frames_ = ready_pos_ = 0;
  source_done_ = ended_ = false;
  return true;
}

bool Voice::refill() noexcept {
  ready_frames_ = ready_pos_ = 0;
  // Bounded so that a source that keeps yielding empty frames can't hold the
  // output thread.
  for (int budget = 64; budget > 0 && !ended_; --budget) {
    if (source_done_) {
      // What the converter still holds comes out before the end.
      ready_frames_ = converter_->drain(ready_.data(), ready_.size() / 2);
      if (ready_frames_ > 0) return true;
      ended_ = true;
      break;
    }
    std::span<const float> samples;
    switch (source_->next_frame(samples)) {
      case Mp3Source::Result::frame: {
        const std::size_t frames = samples.size() / 2;
        if (frames == 0) break;
        if (frames > kMaxFrameSamples) {
          ended_ = true;  // no MPEG audio frame is that long
          break;
        }
        ready_frames_ =
            converter_->convert(samples.data(), frames, source_->frame_is_mono(), ready_.data());
        if (ready_frames_ > 0) return true;
        break;
      }
      case Mp3Source::Result::format_changed:
        // Only the rate can change (the source always gives stereo), and a
        // new rate needs a new converter: the clip ends here rather than
        // build one on the output's thread.
        if (source_->format().rate != converter_format_.rate) source_done_ = true;
        break;
      case Mp3Source::Result::end: source_done_ = true; break;
    }
  }
  return false;
}

bool Voice::mix_into(float* out, std::size_t frames, float volume) noexcept {
  std::size_t done = 0;
  while (done < frames) {
    if (ready_pos_ == ready_frames_ && !refill()) return !ended_;
    const std::size_t n = std::min(frames - done, ready_frames_ - ready_pos_);
    const float* from = ready_.data() + 2 * ready_pos_;
    float* to = out + 2 * done;
    for (std::size_t i = 0; i < 2 * n; ++i) to[i] += from[i] * volume;
    ready_pos_ += n;
    done += n;
  }
  return true;
}

}  // namespace sb::engine
