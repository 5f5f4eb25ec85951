/*
 * Keeps the process's single audio engine, its folders, playback state and virtual microphone, and
 * offers them as free functions. register_engine_binding must run first, since the functions that
 * need the engine, platform or folders abort without it. Playback and the microphone parts are
 * built on first use and then kept. Device changes go through a short-lived OutputDeviceSelector
 * that works on these shared objects.
 */
#include "audio/audio_process.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/library_engine.h"
#include "audio/virtual_mic/sound_server.h"
#include "settings/settings_file.h"

namespace sb {
namespace {

// Set once at start-up, before any thread that plays sound exists; never
// destroyed, so detached hotkey threads can use it until the process ends.
LibraryEngine* g_engine = nullptr;
ProgramFolders* g_folders = nullptr;
Platform* g_platform = nullptr;

// Never returning lets the accessors dereference their pointer right after the check.
[[noreturn]] void unregistered() {
  std::fputs("audio engine used before register_engine_binding\n", stderr);
  std::abort();
}

}  // namespace

// The first registration wins: a later call returns early and its arguments go unused.
void register_engine_binding(Platform& platform, ProgramFolders folders, FatalHandler on_fatal) {
  if (g_engine) return;
  g_platform = &platform;
  g_folders = new ProgramFolders(std::move(folders));
  g_engine = new LibraryEngine(platform, g_folders->engine_dir, std::move(on_fatal));
}

void load_engine_from(const std::filesystem::path& engine_dir) {
  if (!g_engine) unregistered();
  // Recorded here as well, so program_folders() names the folder the engine was told to load from.
  g_folders->engine_dir = engine_dir;
  g_engine->load_from(engine_dir);
}

Platform& process_platform() {
  if (!g_platform) unregistered();
  return *g_platform;
}

EngineApi& process_engine() {
  if (!g_engine) unregistered();
  return *g_engine;
}

Playback& process_playback() {
  // Built on the first call, which therefore needs a registered engine; initialisation of a local
  // static is thread-safe.
  static Playback* playback = new Playback(process_engine());
  return *playback;
}

void play_clip(Clip clip) { process_playback().play_clip(clip); }
void stop_playback() { process_playback().stop_playback(); }
void apply_volume(int slider_position) { process_playback().apply_volume(slider_position); }
std::uint32_t current_stream() { return process_playback().current_stream(); }
float current_volume() { return process_playback().current_volume(); }
void set_current_volume(float volume) { process_playback().set_current_volume(volume); }

const ProgramFolders& program_folders() {
  if (!g_folders) unregistered();
  return *g_folders;
}

namespace {

// Member order matters: mic is built from server, so server must be declared first. With no
// server, mic stays null.
struct ProcessVirtualMic {
  std::unique_ptr<SoundServer> server = make_sound_server();
  std::unique_ptr<VirtualMic> mic = server ? std::make_unique<VirtualMic>(*server) : nullptr;
  std::function<void(const Notice&)> notice;
};

ProcessVirtualMic& process_virtual_mic_parts() {
  static auto* parts = new ProcessVirtualMic;  // never destroyed, like the engine
  return *parts;
}

}  // namespace

VirtualMicHookup process_virtual_mic() {
  auto& parts = process_virtual_mic_parts();
  // Looks the notice up when called, so one set after this hookup was handed out is still used.
  return {parts.mic.get(), [](const Notice& said) {
            if (!said.line.empty())
              std::fprintf(stderr, "%s (%s)\n", said.line.c_str(), said.details.c_str());
            if (auto& notice = process_virtual_mic_parts().notice) notice(said);
          }};
}

void set_virtual_mic_notice(std::function<void(const Notice&)> notice) {
  process_virtual_mic_parts().notice = std::move(notice);
}

// Saves the choice under the settings folder and reports a failure to create that folder ahead of
// the switch's own status.
Status switch_output_device(DeviceListPort& list, std::optional<int> picked, void* window) {
  const auto& settings_file = program_folders().settings_file;
  // A per-user settings folder may not exist yet; beside the executable this
  // finds the folder there and does nothing. The device is opened all the
  // same when it cannot be made.
  const Status made = process_platform().create_directories(settings_file.parent_path());
  const Status saved = OutputDeviceSelector(process_engine(), process_platform(), list,
                                            settings_file, window, process_virtual_mic())
                           .switch_output_device(picked);
  return made.ok() ? saved : made;
}

void watch_virtual_mic(DeviceListPort& list, void* window) {
  OutputDeviceSelector(process_engine(), process_platform(), list, program_folders().settings_file,
                       window, process_virtual_mic())
      .watch_virtual_mic();
}

void release_engine() {
  process_engine().Free();
  // The microphone is null when no sound server could be made.
  if (VirtualMic* mic = process_virtual_mic_parts().mic.get()) mic->close();
}

}  // namespace sb
