#include "stream.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace sb::engine {

std::shared_ptr<Stream> Stream::create(const unsigned char* data, std::size_t size,
                                       int output_rate) {
  auto source = Mp3Source::open(data, size);
  if (!source) return nullptr;
  std::shared_ptr<Stream> stream(new (std::nothrow) Stream(std::move(source), output_rate));
  if (!stream || !stream->make_converter()) return nullptr;
  return stream;
}

Stream::Stream(std::unique_ptr<Mp3Source> source, int output_rate)
    : source_(std::move(source)), output_rate_(output_rate) {}

Stream::~Stream() {
  if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
}

bool Stream::make_converter() {
  Mp3Format f = source_->format();
  if (converter_ != nullptr && f.rate == converter_format_.rate &&
      f.channels == converter_format_.channels) {
    return true;
  }
  SDL_AudioStream* fresh = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(f.channels),
                                              static_cast<int>(f.rate), AUDIO_F32SYS, 2,
                                              output_rate_);
  if (fresh == nullptr) return false;
  if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
  converter_ = fresh;
  converter_format_ = f;
  return true;
}

bool Stream::play(bool restart) {
  std::lock_guard lock(mutex_);
  if (released_) return false;
  // A fresh stream is at its start already: reopening it would only cost
  // the start of the first play.
  if ((restart || source_done_) && !at_start_) {
    if (!source_->rewind()) return false;
    SDL_AudioStreamClear(converter_);
    source_done_ = false;
    at_start_ = true;
    expected_frames_ = 0;
    delivered_frames_ = 0;
  }
  playing_.store(true, std::memory_order_release);
  return true;
}

bool Stream::stop() {
  std::lock_guard lock(mutex_);
  if (released_) return false;
  playing_.store(false, std::memory_order_release);
  return true;
}

void Stream::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  playing_.store(false, std::memory_order_release);
  source_.reset();
  if (converter_ != nullptr) {
    SDL_FreeAudioStream(converter_);
    converter_ = nullptr;
  }
}

void Stream::mix_into(float* out, int frames, float* scratch) noexcept {
  if (!maybe_playing()) return;
  std::lock_guard lock(mutex_);
  if (released_ || !playing_.load(std::memory_order_relaxed)) return;
  const int wanted = frames * 2 * static_cast<int>(sizeof(float));
  // Bounded so that a source that keeps yielding empty frames can't hold the
  // output thread; one pull never needs more than a few frames.
  int budget = 32 + frames / 64;
  at_start_ = false;
  while (!source_done_ && SDL_AudioStreamAvailable(converter_) < wanted && budget-- > 0) {
    std::span<const float> samples;
    switch (source_->next_frame(samples)) {
      case Mp3Source::Result::frame:
        if (samples.empty()) break;
        if (SDL_AudioStreamPut(converter_, samples.data(),
                               static_cast<int>(samples.size_bytes())) != 0) {
          finish_source();
          break;
        }
        expected_frames_ += static_cast<double>(samples.size()) / converter_format_.channels *
                            output_rate_ / static_cast<double>(converter_format_.rate);
        break;
      case Mp3Source::Result::format_changed:
        if (converter_format_.rate != source_->format().rate ||
            converter_format_.channels != source_->format().channels) {
          SDL_AudioStreamFlush(converter_);
          // The few samples the old converter still holds are dropped: a
          // format change inside one clip is rare and this keeps it simple.
          if (!make_converter()) finish_source();
        }
        break;
      case Mp3Source::Result::end:
        finish_source();
        break;
    }
  }
  int take = wanted;
  if (source_done_) {
    const auto expected = static_cast<std::size_t>(std::llround(expected_frames_));
    const std::size_t left = expected > delivered_frames_ ? expected - delivered_frames_ : 0;
    take = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(frames))) * 2 *
           static_cast<int>(sizeof(float));
  }
  const int got = take > 0 ? SDL_AudioStreamGet(converter_, scratch, take) : 0;
  if (got > 0) {
    const float volume = volume_.load(std::memory_order_relaxed);
    const int count = got / static_cast<int>(sizeof(float));
    for (int i = 0; i < count; ++i) out[i] += scratch[i] * volume;
    delivered_frames_ += static_cast<std::size_t>(count / 2);
  }
  if (source_done_ && (got < take || take == 0 || SDL_AudioStreamAvailable(converter_) == 0)) {
    playing_.store(false, std::memory_order_release);
  }
}

void Stream::finish_source() {
  if (converter_format_.rate != output_rate_) {
    // The converter keeps back the last few dozen milliseconds of a rate
    // change even when flushed. Silence behind the audio pushes that tail
    // out; the output is then cut where the audio ends.
    static const float zeros[2 * 1024] = {};
    const long pad_frames = converter_format_.rate / 10;
    for (long done = 0; done < pad_frames; done += 1024) {
      const long n = std::min<long>(1024, pad_frames - done);
      SDL_AudioStreamPut(converter_, zeros,
                         static_cast<int>(n * converter_format_.channels *
                                          static_cast<long>(sizeof(float))));
    }
  }
  SDL_AudioStreamFlush(converter_);
  source_done_ = true;
}

}  // namespace sb::engine
