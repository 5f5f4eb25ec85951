// One playable stream: the voice the mixer plays, the play state and volume.
//
// Thread rules. API calls come from any thread; the mixer (the output's
// thread) calls mix_into() and must never wait for them. So:
//  - api_mutex_ orders the API calls on this stream. It is held while a
//    voice is opened or rewound (decoder work), and the mixer never takes it.
//  - mix_mutex_ guards the live voice. The mixer holds it for one block of
//    this stream; an API call holds it only to swap two pointers. The mixer
//    only tries it: when an API call holds it, the stream sits out one block
//    (it is being restarted, so nothing audible is lost).
//  - the play state and the volume are atomics, read by the mixer without
//    waiting for anybody.
// A restart prepares the spare voice (rewound, or opened on first need)
// outside mix_mutex_ and swaps it in: the mixer never waits for a decoder.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "voice.h"

namespace sb::engine {

class Stream {
 public:
  // Nullptr when the bytes hold no MPEG audio. Nothing is decoded yet.
  static std::shared_ptr<Stream> create(const unsigned char* data, std::size_t size,
                                        int output_rate);
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Starts playing. From the first frame when `restart` is set or the stream
  // has ended; otherwise from where it stopped. False once released or when
  // the decoder can't be reopened.
  bool play(bool restart);
  bool stop();
  void set_volume(float linear) { volume_.store(linear, std::memory_order_relaxed); }
  // Frees the voices. The caller makes sure the mixer no longer reaches this
  // stream; once it returns, the clip's bytes are never read again.
  void release();

  bool maybe_playing() const { return playing_.load(std::memory_order_acquire); }

  // Adds `frames` frames of this stream (times its volume) to `out`
  // (interleaved stereo). A stream that runs out of audio stops itself and
  // stays until released. False when it sat out this block because an API
  // call held its voice.
  bool mix_into(float* out, int frames) noexcept;

 private:
  Stream(const unsigned char* data, std::size_t size, int output_rate,
         std::unique_ptr<Voice> voice);

  const unsigned char* data_;
  std::size_t size_;
  int output_rate_;

  std::mutex api_mutex_;
  bool released_ = false;         // guarded by api_mutex_
  std::unique_ptr<Voice> spare_;  // guarded by api_mutex_

  std::mutex mix_mutex_;
  std::unique_ptr<Voice> live_;  // guarded by mix_mutex_

  // The live voice has given out nothing yet: playing it from the start
  // needs no new voice. Set under both mutexes, cleared by the mixer.
  std::atomic<bool> fresh_{true};
  std::atomic<bool> ended_{false};  // the live voice ran out
  std::atomic<bool> playing_{false};
  std::atomic<float> volume_{1.0f};
};

}  // namespace sb::engine
