// One playable stream: an Mp3Source, a converter to the output's format
// (float stereo at the output rate) and the play state and volume.
//
// Thread rules: the mixer (the output's thread) calls mix_into(); API calls
// come from any thread. A per-stream mutex guards the decoder and converter;
// the mixer holds it for one output block of this stream only, so an API call
// waits at most that long. The playing flag and the volume are atomics, read
// by the mixer without waiting for anybody.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "mp3_source.h"

struct _SDL_AudioStream;

namespace sb::engine {

class Stream {
 public:
  // Nullptr when the bytes hold no MPEG audio. Nothing is decoded yet.
  static std::shared_ptr<Stream> create(const unsigned char* data, std::size_t size,
                                        int output_rate);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Starts playing. From the first frame when `restart` is set or the stream
  // has ended; otherwise from where it stopped. False once released.
  bool play(bool restart);
  bool stop();
  void set_volume(float linear) { volume_.store(linear, std::memory_order_relaxed); }
  // Frees the decoder. Waits for a mix of this stream in progress, so that
  // once it returns the clip's bytes are never read again.
  void release();

  bool maybe_playing() const { return playing_.load(std::memory_order_acquire); }

  // Adds `frames` frames of this stream (times its volume) to `out`
  // (interleaved stereo). `scratch` must hold at least 2 * frames floats.
  // A stream that runs out of audio stops itself and stays until released.
  void mix_into(float* out, int frames, float* scratch) noexcept;

 private:
  Stream(std::unique_ptr<Mp3Source> source, int output_rate);
  bool make_converter();

  std::mutex mutex_;
  std::unique_ptr<Mp3Source> source_;
  _SDL_AudioStream* converter_ = nullptr;
  Mp3Format converter_format_;
  int output_rate_;
  void finish_source();

  bool at_start_ = true;      // nothing decoded since the source was opened
  bool source_done_ = false;  // the source ended and the converter was flushed
  // Output frames the decoded input amounts to, and those handed out so far
  // (both since the last start): the converter's tail is cut at that count.
  double expected_frames_ = 0;
  std::size_t delivered_frames_ = 0;
  bool released_ = false;
  std::atomic<bool> playing_{false};
  std::atomic<float> volume_{1.0f};
};

}  // namespace sb::engine
