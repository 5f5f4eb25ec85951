// Playback: one clip at a time, at the chosen volume.
//
// current_stream is the handle of the stream started last (0 = none, and 0
// after a creation that failed); it may name a stream that is gone, which the
// engine treats like 0. current_volume starts at 0.0; the creation sequence
// sets 1.0 before any clip can play.
//
// Invariant: at most one stream made here exists, and current_stream names it.
// To keep it, play_clip, stop_playback, apply_volume and the accessors each
// run as one unit under a single mutex, so they are safe from the UI thread
// and from hotkey threads at once. Engine results are never looked at.
#pragma once

#include <cstdint>
#include <mutex>

#include "assets/asset_blob.h"
#include "audio/engine_api.h"

namespace sb {

class Playback {
 public:
  explicit Playback(EngineApi& engine) : engine_(engine) {}

  // Stops and frees the current stream, creates one over the clip's bytes in
  // place, stores its handle (even 0), starts it from the beginning and then
  // sets its volume.
  void play_clip(Clip clip);
  // Stops and frees the current stream; current_stream keeps its value.
  void stop_playback();
  // The slider handler: volume = position / 50 (in double, rounded to float),
  // then applied to the current stream.
  void apply_volume(int slider_position);

  std::uint32_t current_stream() const;
  float current_volume() const;
  void set_current_volume(float volume);

 private:
  EngineApi& engine_;
  mutable std::mutex mutex_;
  std::uint32_t current_stream_ = 0;
  float current_volume_ = 0.0f;
};

// The volume a slider position gives.
float volume_of_slider(int slider_position);
// The slider position a volume shows (truncated toward zero).
int slider_of_volume(float volume);

}  // namespace sb
