#include "audio/virtual_mic/virtual_mic.h"

#include <algorithm>
#include <cstdio>

#include "audio/virtual_mic/module_plan.h"

namespace sb {
namespace {

using virtual_mic::is_our_device;

constexpr const char* kFallback = "音效改在默认输出播放。";

Notice refused(const std::string& what, const std::string& why) {
  return {what + "，" + kFallback, why};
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

void VirtualMic::remove_leftovers() {
  // A server that does not answer has no modules of ours to take down: a
  // server that went away took them along.
  const auto loaded = server_.modules();
  if (loaded.ok()) unload(virtual_mic::plan_close(*loaded).unload);
}

std::optional<Notice> VirtualMic::open() {
  const auto defaults = server_.defaults();
  if (!defaults.ok())
    return refused("连接不上声音服务器，无法建立青岚音效麦克风", defaults.status().why);
  if (defaults->default_source.empty())
    return refused("没有找到麦克风，无法建立青岚音效麦克风", "the server has no default source");
  if (defaults->default_sink.empty())
    return refused("没有找到声音输出，无法建立青岚音效麦克风", "the server has no default sink");
  if (is_our_device(defaults->default_source) || is_our_device(defaults->default_sink))
    return refused(
        "系统默认设备是青岚音效麦克风自己，无法建立",
        "default sink " + defaults->default_sink + ", default source " + defaults->default_source);
  const auto sources = server_.sources();
  if (!sources.ok())
    return refused("连接不上声音服务器，无法建立青岚音效麦克风", sources.status().why);
  for (const SourceEntry& s : *sources) {
    if (s.name == defaults->default_source && s.is_monitor)
      return refused("系统默认输入是声音输出的监听，不是麦克风，无法建立青岚音效麦克风",
                     "default source " + s.name + " is a monitor");
  }
  const auto loaded = server_.modules();
  if (!loaded.ok())
    return refused("连接不上声音服务器，无法建立青岚音效麦克风", loaded.status().why);

  const auto wanted = virtual_mic::wanted_modules(defaults->default_sink, defaults->default_source);
  const virtual_mic::Plan plan = virtual_mic::plan_open(*loaded, wanted);
  unload(plan.unload);
  std::vector<std::uint32_t> made;
  for (const virtual_mic::ModuleSpec& spec : plan.load) {
    const auto index = server_.load_module(spec.name, spec.argument);
    if (!index.ok()) {
      unload({made.rbegin(), made.rend()});
      return refused("声音服务器拒绝建立青岚音效麦克风", spec.name + ": " + index.status().why);
    }
    made.push_back(*index);
  }
  open_ = true;
  return std::nullopt;
}

void VirtualMic::close() {
  if (!open_) return;
  open_ = false;
  remove_leftovers();
}

std::optional<Notice> VirtualMic::check() {
  if (!open_) return std::nullopt;
  const auto loaded = server_.modules();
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
  return gone;
}

}  // namespace sb
