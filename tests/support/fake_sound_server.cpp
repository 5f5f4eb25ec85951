#include "tests/support/fake_sound_server.h"

namespace sb {
namespace {
constexpr const char* kDown = "Connection refused";
}

Status FakeSoundServer::reachable() {
  std::lock_guard locked(lock_);
  if (paused)
    return Status::failure("ask the sound server", kServerDidNotAnswer,
                           "the sound server did not answer in time");
  if (!up) return Status::failure("connect to the sound server", 0, kDown);
  return Status::success();
}

Result<ServerDefaults> FakeSoundServer::defaults() {
  std::lock_guard locked(lock_);
  if (Status s = reachable(); !s.ok()) return s;
  return server_defaults;
}

Result<std::vector<SourceEntry>> FakeSoundServer::sources() {
  std::lock_guard locked(lock_);
  if (Status s = reachable(); !s.ok()) return s;
  return source_list;
}

Result<std::vector<std::string>> FakeSoundServer::sinks() {
  std::lock_guard locked(lock_);
  if (Status s = reachable(); !s.ok()) return s;
  return std::vector<std::string>{server_defaults.default_sink};
}

Result<std::vector<LoadedModule>> FakeSoundServer::modules() {
  std::lock_guard locked(lock_);
  if (Status s = reachable(); !s.ok()) return s;
  return loaded;
}

Result<std::uint32_t> FakeSoundServer::load_module(const std::string& name,
                                                   const std::string& argument) {
  std::lock_guard locked(lock_);
  calls.push_back("load(" + name + ")");
  if (Status s = reachable(); !s.ok()) return s;
  if (refused.count(name) != 0)
    return Status::failure("load " + name, 0, "Module initialization failed");
  return add_module(name, argument);
}

Status FakeSoundServer::unload_module(std::uint32_t index) {
  std::lock_guard locked(lock_);
  calls.push_back("unload(" + std::to_string(index) + ")");
  if (Status s = reachable(); !s.ok()) return s;
  // A module that is gone already (it ended by itself) is no failure.
  std::erase_if(loaded, [&](const LoadedModule& m) { return m.index == index; });
  return Status::success();
}

void FakeSoundServer::watch(std::function<void()> changed) {
  std::lock_guard locked(lock_);
  changed_ = std::move(changed);
}

void FakeSoundServer::change(const std::function<void(FakeSoundServer&)>& edit) {
  {
    std::lock_guard locked(lock_);
    edit(*this);
  }
  tell();
}

void FakeSoundServer::tell() const {
  std::function<void()> changed;
  {
    std::lock_guard locked(lock_);
    changed = changed_;
  }
  if (changed) changed();
}

// Skips the up and refused checks and records no call. Indices aren't reused: after 20 is
// unloaded, the next module gets 21.
std::uint32_t FakeSoundServer::add_module(const std::string& name, const std::string& argument) {
  loaded.push_back({next_index_, name, argument});
  return next_index_++;
}

void FakeSoundServer::unplug_source(const std::string& name) {
  // The space after the name keeps "mic" from matching "source=mic2 ", so a loopback is found only
  // if its argument goes on after the source.
  std::erase_if(loaded, [&](const LoadedModule& m) {
    return m.name == "module-loopback" &&
           m.argument.find("source=" + name + " ") != std::string::npos;
  });
  std::erase_if(source_list, [&](const SourceEntry& s) { return s.name == name; });
}

}  // namespace sb
