#include "audio/virtual_mic/virtual_mic.h"

#include <algorithm>
#include <cstdio>

namespace sb {
namespace {

using virtual_mic::is_our_device;

Notice refused(const std::string& what, const std::string& why) {
  return {what + "，" + kEffectsOnDefault, why};
}

constexpr const char* kNoServer = "连接不上声音服务器，无法建立青岚音效麦克风";

// Why no usable microphone or output was found, told by what the server's
// default is.
Notice no_source(const ServerDefaults& defaults, const std::vector<SourceEntry>& sources) {
  const std::string& name = defaults.default_source;
  if (name.empty())
    return refused("没有找到麦克风，无法建立青岚音效麦克风", "the server has no default source");
  if (is_our_device(name))
    return refused("系统默认设备是青岚音效麦克风自己，无法建立", "default source " + name);
  for (const SourceEntry& s : sources) {
    if (s.name == name && s.is_monitor)
      return refused("系统默认输入是声音输出的监听，不是麦克风，无法建立青岚音效麦克风",
                     "default source " + name + " is a monitor");
  }
  return refused("没有找到麦克风，无法建立青岚音效麦克风",
                 "the default source " + name + " is not listed");
}

Notice no_sink(const ServerDefaults& defaults) {
  const std::string& name = defaults.default_sink;
  if (name.empty())
    return refused("没有找到声音输出，无法建立青岚音效麦克风", "the server has no default sink");
  if (is_our_device(name))
    return refused("系统默认设备是青岚音效麦克风自己，无法建立", "default sink " + name);
  return refused("没有找到声音输出，无法建立青岚音效麦克风",
                 "the default sink " + name + " is not listed");
}

}  // namespace

// No server: the list does not offer the microphone, which is all to say.
bool VirtualMic::offered() { return server_.reachable().ok(); }

// A module the server would not take down stays loaded: stderr says which
// and why (the server gives a module that is gone already as a success).
void VirtualMic::unload(const std::vector<std::uint32_t>& indices) {
  for (const std::uint32_t index : indices) {
    const Status unloaded = server_.unload_module(index);
    if (!unloaded.ok())
      std::fprintf(stderr, "virtual microphone: %s\n", unloaded.message().c_str());
  }
}

VirtualMic::Opening VirtualMic::open() {
  const auto defaults = server_.defaults();
  if (!defaults.ok()) return {refused(kNoServer, defaults.status().why)};
  const auto sources = server_.sources();
  if (!sources.ok()) return {refused(kNoServer, sources.status().why)};
  const auto sinks = server_.sinks();
  if (!sinks.ok()) return {refused(kNoServer, sinks.status().why)};
  const auto loaded = server_.modules();
  if (!loaded.ok()) return {refused(kNoServer, loaded.status().why)};

  const virtual_mic::Ends ends = virtual_mic::choose_ends(
      virtual_mic::ends_of(*loaded), last_, {defaults->default_sink, defaults->default_source},
      *sinks, *sources);
  std::optional<Notice> missing;
  if (ends.source.empty()) missing = no_source(*defaults, *sources);
  else if (ends.sink.empty()) missing = no_sink(*defaults);

  const auto wanted = virtual_mic::wanted_modules(ends.sink, ends.source);
  virtual_mic::Plan plan = virtual_mic::plan_open(*loaded, wanted);
  const bool new_mix = !plan.load.empty() && plan.load.front().name == wanted.front().name;
  if (missing && new_mix) {
    // Nothing of a set to keep and a part that cannot be made: nothing is
    // made, and what is left of ours goes.
    unload(virtual_mic::plan_close(*loaded).unload);
    return {missing};
  }
  unload(plan.unload);
  std::vector<std::uint32_t> made;
  bool new_output = false;
  for (const virtual_mic::ModuleSpec& spec : plan.load) {
    const auto index = server_.load_module(spec.name, spec.argument);
    if (!index.ok()) {
      // Never a half set: what this pass made goes again.
      unload({made.rbegin(), made.rend()});
      return {refused("声音服务器拒绝建立青岚音效麦克风", spec.name + ": " + index.status().why)};
    }
    made.push_back(*index);
    new_output = new_output || spec.name == wanted[1].name;
  }
  // A set that lost its microphone or its output keeps the rest, which
  // programs recording it still hold on to, until the part can be made again.
  if (missing) return {missing, new_output};
  last_ = ends;
  open_ = true;
  return {std::nullopt, new_output};
}

bool VirtualMic::close() {
  open_ = false;
  // A server that does not answer has no modules of ours to take down now;
  // the caller asks again later.
  const auto loaded = server_.modules();
  if (!loaded.ok()) return false;
  unload(virtual_mic::plan_close(*loaded).unload);
  return true;
}

std::optional<Notice> VirtualMic::check() {
  if (!open_) return std::nullopt;
  const auto loaded = server_.modules();
  // A server that only pauses keeps the set: asked again later. Meanwhile
  // the engine stays where it is (moving it would wait for the server too).
  if (!loaded.ok() && loaded.status().code == kServerDidNotAnswer) return std::nullopt;
  if (!loaded.ok()) {
    // The server itself went away (or restarted): it took our modules along.
    open_ = false;
    return refused("声音服务器断开了，青岚音效麦克风已关闭", loaded.status().why);
  }
  std::vector<std::string> roles;
  for (const LoadedModule& m : *loaded) roles.push_back(virtual_mic::role_of(m));
  const auto has = [&](const char* role) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
  };
  std::optional<Notice> gone;
  if (!has("voice"))
    gone = refused("麦克风断开了，青岚音效麦克风已关闭", "the loopback from the microphone ended");
  else if (!has("listen"))
    gone = refused("声音输出断开了，青岚音效麦克风已关闭", "the loopback to the output ended");
  else if (!has("mix") || !has("effects") || !has("mic"))
    gone = refused("青岚音效麦克风被别的程序关掉了", "a module of the microphone was unloaded");
  if (gone) open_ = false;
  return gone;
}

}  // namespace sb
