/*
 * Plays one clip through two voices that trade places. play() readies the spare and swaps it in,
 * and the old live voice becomes the spare for the next restart; mix_into() reads the live one and
 * clears the playing flag when it runs out. Code that needs both mutexes takes api_mutex_ first,
 * so two calls can't deadlock.
 */
#include "stream.h"

#include <new>
#include <utility>

namespace sb::engine {

std::shared_ptr<Stream> Stream::create(const unsigned char* data, std::size_t size,
                                       int output_rate) {
  auto voice = Voice::open(data, size, output_rate);
  if (!voice) return nullptr;
  return std::shared_ptr<Stream>(new (std::nothrow)
                                     Stream(data, size, output_rate, std::move(voice)));
}

Stream::Stream(const unsigned char* data, std::size_t size, int output_rate,
               std::unique_ptr<Voice> voice)
    : data_(data), size_(size), output_rate_(output_rate), live_(std::move(voice)) {}

bool Stream::play(bool restart) {
  std::lock_guard api(api_mutex_);
  if (released_) return false;
  const bool from_start = restart || ended_.load(std::memory_order_acquire);
  // A voice not yet mixed is already at its start, so play(true) twice before the next block
  // prepares only one voice.
  if (!from_start || fresh_.load(std::memory_order_acquire)) {
    playing_.store(true, std::memory_order_release);
    return true;
  }
  // Decoder work happens here, on the caller's thread, on a voice the mixer
  // can't see.
  if (spare_ ? !spare_->rewind() : !(spare_ = Voice::open(data_, size_, output_rate_))) {
    // The live voice and the flags are untouched here: a stream that was playing plays on.
    return false;
  }
  {
    // Swap and flags change under one lock, so a block that finishes the old voice can't mark the
    // new one ended.
    std::lock_guard mix(mix_mutex_);
    std::swap(live_, spare_);
    fresh_.store(true, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
    playing_.store(true, std::memory_order_release);
  }
  return true;
}

bool Stream::stop() {
  std::lock_guard api(api_mutex_);
  if (released_) return false;
  playing_.store(false, std::memory_order_release);
  return true;
}

void Stream::release() {
  // Declared outside the locked block, so the voices are destroyed after both mutexes are let go.
  std::unique_ptr<Voice> live;
  std::unique_ptr<Voice> spare;
  {
    std::lock_guard api(api_mutex_);
    released_ = true;
    playing_.store(false, std::memory_order_release);
    std::lock_guard mix(mix_mutex_);
    live = std::move(live_);
    spare = std::move(spare_);
  }
}

bool Stream::mix_into(float* out, int frames) noexcept {
  if (!maybe_playing()) return true;
  std::unique_lock mix(mix_mutex_, std::try_to_lock);
  if (!mix.owns_lock()) return false;
  // Checked again under the lock: stop() or release() may have run since the first look.
  if (!live_ || !playing_.load(std::memory_order_acquire)) return true;
  fresh_.store(false, std::memory_order_relaxed);
  if (!live_->mix_into(out, static_cast<std::size_t>(frames),
                       volume_.load(std::memory_order_relaxed))) {
    ended_.store(true, std::memory_order_release);
    playing_.store(false, std::memory_order_release);
  }
  return true;
}

}  // namespace sb::engine
