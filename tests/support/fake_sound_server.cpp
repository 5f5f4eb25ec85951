/*
 * Keeps the module table in a vector and lets a test switch the server off through one flag.
 * Queries and module calls pass through reachable(), which supplies the error text while the
 * server is down. Loads and unloads are recorded before that check, so failed attempts are seen as
 * well, while queries leave no record.
 */
#include "tests/support/fake_sound_server.h"

#include <algorithm>

namespace sb {
namespace {
constexpr const char* kDown = "Connection refused";
}

// While the server is up, why is left as the caller passed it.
bool FakeSoundServer::reachable(std::string& why) {
  if (!up) why = kDown;
  return up;
}

std::optional<ServerDefaults> FakeSoundServer::defaults(std::string& why) {
  if (!reachable(why)) return std::nullopt;
  return server_defaults;
}

std::optional<std::vector<SourceEntry>> FakeSoundServer::sources(std::string& why) {
  if (!reachable(why)) return std::nullopt;
  return source_list;
}

std::optional<std::vector<std::string>> FakeSoundServer::sinks(std::string& why) {
  if (!reachable(why)) return std::nullopt;
  return std::vector<std::string>{server_defaults.default_sink};
}

std::optional<std::vector<LoadedModule>> FakeSoundServer::modules(std::string& why) {
  if (!reachable(why)) return std::nullopt;
  return loaded;
}

std::optional<std::uint32_t> FakeSoundServer::load_module(const std::string& name,
                                                          const std::string& argument,
                                                          std::string& why) {
  calls.push_back("load(" + name + ")");
  if (!reachable(why)) return std::nullopt;
  // A refused load returns before add_module(), so it uses up no index.
  if (refused.count(name) != 0) {
    why = "Module initialization failed";
    return std::nullopt;
  }
  return add_module(name, argument);
}

bool FakeSoundServer::unload_module(std::uint32_t index, std::string& why) {
  calls.push_back("unload(" + std::to_string(index) + ")");
  if (!reachable(why)) return false;
  const auto at = std::find_if(loaded.begin(), loaded.end(),
                               [&](const LoadedModule& m) { return m.index == index; });
  if (at == loaded.end()) {
    why = "No such entity";
    return false;
  }
  loaded.erase(at);
  return true;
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
