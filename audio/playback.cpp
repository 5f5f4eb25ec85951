/*
 * Turns slider positions into volumes and drives one engine stream through a handle and a volume
 * that the methods share under one mutex. Playing a clip replaces the stream, while the volume
 * outlives it, so the next clip starts at the level set last.
 */
#include "audio/playback.h"

namespace sb {

float volume_of_slider(int slider_position) {
  return static_cast<float>(static_cast<double>(slider_position) / 50.0);
}

// A volume of 0.35 gives 17.5, which the cast cuts to 17.
int slider_of_volume(float volume) { return static_cast<int>(volume * 50.0f); }

void Playback::play_clip(Clip clip) {
  std::lock_guard lock(mutex_);
  // The old stream has to go first: its handle is overwritten below, and after that nothing here
  // could free it.
  engine_.ChannelStop(current_stream_);
  engine_.StreamFree(current_stream_);
  const std::uint64_t length = clip.size();
  current_stream_ = engine_.StreamCreateFile(kFromMemory, clip.data(), 0, length, 0);
  engine_.ChannelPlay(current_stream_, 1);
  // Volume after the start, as every clip has always been started.
  engine_.ChannelSetAttribute(current_stream_, kVolumeAttribute, current_volume_);
}

void Playback::stop_playback() {
  std::lock_guard lock(mutex_);
  engine_.ChannelStop(current_stream_);
  engine_.StreamFree(current_stream_);
}

void Playback::apply_volume(int slider_position) {
  std::lock_guard lock(mutex_);
  current_volume_ = volume_of_slider(slider_position);
  engine_.ChannelSetAttribute(current_stream_, kVolumeAttribute, current_volume_);
}

std::uint32_t Playback::current_stream() const {
  std::lock_guard lock(mutex_);
  return current_stream_;
}

float Playback::current_volume() const {
  std::lock_guard lock(mutex_);
  return current_volume_;
}

void Playback::set_current_volume(float volume) {
  std::lock_guard lock(mutex_);
  // Only stored: the engine is not told, so the value is heard from the next play_clip on.
  current_volume_ = volume;
}

}  // namespace sb
