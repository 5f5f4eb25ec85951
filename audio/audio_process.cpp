#include "audio/audio_process.h"

#include <cstdio>
#include <cstdlib>

#include "audio/library_engine.h"
#include "audio/settings_file.h"

namespace sb {
namespace {

// Set once at start-up, before any thread that plays sound exists; never
// destroyed, so detached hotkey threads can use it until the process ends.
LibraryEngine* g_engine = nullptr;
std::filesystem::path* g_executable_dir = nullptr;

[[noreturn]] void unregistered() {
  std::fputs("audio engine used before register_engine_binding\n", stderr);
  std::abort();
}

}  // namespace

void register_engine_binding(std::filesystem::path executable_dir, FatalHandler on_fatal) {
  if (g_engine) return;
  g_executable_dir = new std::filesystem::path(executable_dir);
  g_engine = new LibraryEngine(std::move(executable_dir), std::move(on_fatal));
}

EngineApi& process_engine() {
  if (!g_engine) unregistered();
  return *g_engine;
}

Playback& process_playback() {
  static Playback* playback = new Playback(process_engine());
  return *playback;
}

void play_clip(Clip clip) { process_playback().play_clip(clip); }
void stop_playback() { process_playback().stop_playback(); }
void apply_volume(int slider_position) { process_playback().apply_volume(slider_position); }
std::uint32_t current_stream() { return process_playback().current_stream(); }
float current_volume() { return process_playback().current_volume(); }
void set_current_volume(float volume) { process_playback().set_current_volume(volume); }

const std::filesystem::path& engine_directory() {
  if (!g_executable_dir) unregistered();
  return *g_executable_dir;
}

void switch_output_device(DeviceListPort& list, void* window) {
  if (!g_executable_dir) unregistered();
  OutputDeviceSelector(process_engine(), list, settings_path(*g_executable_dir), window)
      .switch_output_device();
}

void release_engine() { process_engine().Free(); }

}  // namespace sb
