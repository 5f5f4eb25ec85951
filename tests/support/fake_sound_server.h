// FakeSoundServer: a sound server's module table for tests. Loads get
// rising indices; a refused module name fails to load; a loopback whose
// source is unplugged ends by itself, as the real one does; a server that
// is down fails every call, an unload too. Every call is
// recorded as text: "load(module-null-sink)", "unload(7)".
// Thread rules: the calls take a lock, so a worker may make them while the
// test changes the server through change(); the fields are for tests that
// run on one thread.
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/virtual_mic/sound_server.h"

namespace sb {

class FakeSoundServer final : public SoundServer {
 public:
  Status reachable() override;
  Result<ServerDefaults> defaults() override;
  Result<std::vector<SourceEntry>> sources() override;
  Result<std::vector<std::string>> sinks() override;
  Result<std::vector<LoadedModule>> modules() override;
  Result<std::uint32_t> load_module(const std::string& name, const std::string& argument) override;
  Status unload_module(std::uint32_t index) override;
  void watch(std::function<void()> changed) override;

  // Runs `edit` on the server under its lock, then tells the watcher.
  void change(const std::function<void(FakeSoundServer&)>& edit);
  // Tells the watcher, as the real server does after each change.
  void tell() const;

  // As a module someone else (or an earlier board) loaded.
  std::uint32_t add_module(const std::string& name, const std::string& argument);
  // The host's microphone goes away: loopbacks reading it end.
  void unplug_source(const std::string& name);

  bool up = true;
  bool paused = false;  // every call fails as one the server did not answer in time
  ServerDefaults server_defaults{"pulseaudio", "speakers", "headset_mic"};
  std::vector<SourceEntry> source_list{{"headset_mic", false}, {"speakers.monitor", true}};
  std::set<std::string> refused;  // module names that fail to load
  std::vector<LoadedModule> loaded;
  std::vector<std::string> calls;

 private:
  std::uint32_t next_index_ = 20;
  std::function<void()> changed_;
  mutable std::recursive_mutex lock_;
};

}  // namespace sb
