// SoundServer: the few calls the virtual microphone makes into the sound
// server's module system (PulseAudio, or PipeWire through pipewire-pulse):
// list, load and unload modules, the server's defaults and its sources.
//
// Every call answers within a few seconds: a server that does not answer in
// time counts as a failure. A failure says what was asked in its Status, and
// why in one short sentence of the server's (or the client's) words. One
// backend per platform (linux/sound_server_pulse.cpp on Linux; none on
// Windows), a fake in tests/support.
//
// Thread rules: the calls come from one thread at a time, and never from the
// UI thread: they wait for the server (the board makes them on MicKeeper's
// worker). The watch's callback runs on the backend's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace sb {

// The Status code of a call the server did not answer in time: it may only
// be paused (a stopped process, a busy machine), unlike a connection that
// failed. (ETIMEDOUT's number on Linux.)
inline constexpr int kServerDidNotAnswer = 110;

struct LoadedModule {
  std::uint32_t index = 0;
  std::string name;      // "module-loopback"
  std::string argument;  // exactly as it was given to load
};

struct ServerDefaults {
  std::string server_name;   // "pulseaudio", "PulseAudio (on PipeWire 0.3.65)"
  std::string default_sink;  // names, empty when there is none
  std::string default_source;
};

struct SourceEntry {
  std::string name;
  bool is_monitor = false;  // the monitor of a sink, not a capture device
};

class SoundServer {
 public:
  virtual ~SoundServer() = default;
  // Whether the server is reachable now (connects on first use, and again
  // after the connection was lost).
  virtual Status reachable() = 0;
  virtual Result<ServerDefaults> defaults() = 0;
  virtual Result<std::vector<SourceEntry>> sources() = 0;
  virtual Result<std::vector<std::string>> sinks() = 0;
  virtual Result<std::vector<LoadedModule>> modules() = 0;
  // The new module's index.
  virtual Result<std::uint32_t> load_module(const std::string& name,
                                            const std::string& argument) = 0;
  // A success too when no module of that index is loaded (it may end by
  // itself, as a loopback does when its sink goes).
  virtual Status unload_module(std::uint32_t index) = 0;
  // From now on `changed` runs whenever the server's modules, sinks, sources
  // or defaults change, and when the connection is lost or made again. Once,
  // before the first call. It
  // runs on the backend's own thread and must only note and wake: no call
  // of this interface from inside it.
  virtual void watch(std::function<void()> changed) = 0;
};

// This platform's sound server, or nullptr where the board makes no virtual
// microphone (Windows). Connecting happens on first use, not here.
std::unique_ptr<SoundServer> make_sound_server();

}  // namespace sb
