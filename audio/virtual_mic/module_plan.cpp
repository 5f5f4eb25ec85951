#include "audio/virtual_mic/module_plan.h"

#include <algorithm>
#include <array>

namespace sb::virtual_mic {
namespace {

constexpr std::string_view kMark = "qinglan.vmic=";
// Roles in load order; unloading goes the other way.
constexpr std::array<std::string_view, 5> kRoles = {"mix", "effects", "listen", "voice", "mic"};

std::string mark(std::string_view role) { return std::string(kMark) + std::string(role); }

// A property list as one module argument: single quotes around the list,
// double quotes around each value, so that values may hold blanks.
std::string properties(std::string_view description_key, std::string_view description,
                       std::string_view role) {
  // For the role "mix" this ends in qinglan.vmic=mix' with the closing quote right after the role,
  // which is one of the characters where role_of stops.
  return "'" + std::string(description_key) + "=\"" + std::string(description) + "\" " +
         mark(role) + "'";
}

std::string loopback(std::string_view source, std::string_view sink, std::string_view stream_name,
                     std::string_view role) {
  // Both of the loopback's streams get the mark, so it stands twice in one argument; role_of takes
  // the first, and the two name the same role.
  return "source=" + std::string(source) + " sink=" + std::string(sink) +
         " latency_msec=" + std::to_string(kLoopbackLatencyMs) +
         " source_dont_move=true sink_dont_move=true sink_input_properties=" +
         properties("media.name", stream_name, role) +
         " source_output_properties=" + properties("media.name", stream_name, role);
}

// The position in kRoles: mix is 0 and mic is 4. An unknown role gets 5, which sorts ahead of the
// rest when unloading.
int rank(std::string_view role) {
  const auto at = std::find(kRoles.begin(), kRoles.end(), role);
  // A role this board does not know (a later version's) goes first.
  return at == kRoles.end() ? static_cast<int>(kRoles.size())
                            : static_cast<int>(at - kRoles.begin());
}

std::vector<LoadedModule> ours_last_made_first(const std::vector<LoadedModule>& loaded) {
  std::vector<LoadedModule> ours;
  for (const LoadedModule& m : loaded)
    if (!role_of(m).empty()) ours.push_back(m);
  std::stable_sort(ours.begin(), ours.end(), [](const LoadedModule& a, const LoadedModule& b) {
    const int ra = rank(role_of(a)), rb = rank(role_of(b));
    // Higher rank first, so mic (4) goes before mix (0), the sink it reads from. Among modules of
    // the same role the higher index goes first.
    return ra != rb ? ra > rb : a.index > b.index;
  });
  return ours;
}

}  // namespace

std::vector<ModuleSpec> wanted_modules(std::string_view default_sink,
                                       std::string_view default_source) {
  const std::string mix(kMixSink), effects(kEffectsSink);
  std::vector<ModuleSpec> wanted = {
      {"module-null-sink", "sink_name=" + mix + " sink_properties=" +
                               properties("device.description", kMixDescription, "mix")},
      {"module-remap-sink", "sink_name=" + effects + " master=" + mix + " sink_properties=" +
                                properties("device.description", kEffectsDescription, "effects")},
  };
  if (!default_sink.empty())
    wanted.push_back({"module-loopback",
                      loopback(effects + ".monitor", default_sink, "青岚音效-监听", "listen")});
  if (!default_source.empty())
    wanted.push_back(
        {"module-loopback", loopback(default_source, mix, "青岚音效-麦克风输入", "voice")});
  wanted.push_back(
      {"module-remap-source", "source_name=" + std::string(kMicSource) + " master=" + mix +
                                  ".monitor source_properties=" +
                                  properties("device.description", kMicDescription, "mic")});
  return wanted;
}

std::string role_of(const LoadedModule& module) {
  const std::size_t at = module.argument.find(kMark);
  // No mark means the module belongs to someone else; the empty role keeps it out of both plans.
  if (at == std::string::npos) return {};
  const std::size_t from = at + kMark.size();
  std::size_t to = from;
  while (to < module.argument.size() && module.argument[to] != ' ' && module.argument[to] != '\'' &&
         module.argument[to] != '"')
    ++to;
  return module.argument.substr(from, to - from);
}

// The prefix also covers the mixer and effects sinks and their monitors, such as
// qinglan_vmic_mix.monitor.
bool is_our_device(std::string_view name) { return name.starts_with("qinglan_vmic"); }

bool is_our_output(std::string_view listed) {
  // Also the names of an earlier board's sinks, which the next start makes anew.
  return listed.starts_with("青岚音效-效果") || listed.starts_with(kMixDescription) ||
         listed.starts_with("青岚音效麦克风-混音");
}

namespace {

// The value of `key=` in a module argument ("source=X sink=Y ..."): up to
// the next blank; empty when the key is not there.
std::string value_of(const std::string& argument, std::string_view key) {
  const std::string wanted = std::string(key) + "=";
  for (std::size_t at = 0; at < argument.size();) {
    if (argument.compare(at, wanted.size(), wanted) == 0) {
      const std::size_t from = at + wanted.size();
      return argument.substr(from, argument.find(' ', from) - from);
    }
    at = argument.find(' ', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return {};
}

}  // namespace

Ends ends_of(const std::vector<LoadedModule>& loaded) {
  Ends ends;
  for (const LoadedModule& m : loaded) {
    const std::string role = role_of(m);
    if (role == "listen" && ends.sink.empty()) ends.sink = value_of(m.argument, "sink");
    if (role == "voice" && ends.source.empty()) ends.source = value_of(m.argument, "source");
  }
  return ends;
}

Ends choose_ends(const Ends& loaded, const Ends& last, const Ends& defaults,
                 const std::vector<std::string>& sinks, const std::vector<SourceEntry>& sources) {
  const auto sink_usable = [&](const std::string& name) {
    return !name.empty() && !is_our_device(name) &&
           std::find(sinks.begin(), sinks.end(), name) != sinks.end();
  };
  const auto source_usable = [&](const std::string& name) {
    return !name.empty() && !is_our_device(name) &&
           std::any_of(sources.begin(), sources.end(),
                       [&](const SourceEntry& s) { return s.name == name && !s.is_monitor; });
  };
  Ends chosen;
  for (const Ends* candidate : {&loaded, &last, &defaults}) {
    if (chosen.sink.empty() && sink_usable(candidate->sink)) chosen.sink = candidate->sink;
    if (chosen.source.empty() && source_usable(candidate->source))
      chosen.source = candidate->source;
  }
  return chosen;
}

Plan plan_open(const std::vector<LoadedModule>& loaded, const std::vector<ModuleSpec>& wanted) {
  std::vector<LoadedModule> ours = ours_last_made_first(loaded);
  std::vector<std::uint32_t> kept;
  std::vector<std::string> kept_roles;
  std::vector<bool> present(wanted.size(), false);
  const auto has = [&](std::string_view role) {
    return std::find(kept_roles.begin(), kept_roles.end(), role) != kept_roles.end();
  };
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const ModuleSpec& spec = wanted[i];
    const std::string role = role_of({0, spec.name, spec.argument});
    const bool hangs = role == "mix" || (has("mix") && (role != "listen" || has("effects")));
    if (!hangs) continue;
    const LoadedModule* earliest = nullptr;
    for (const LoadedModule& m : ours) {
      if (m.name == spec.name && m.argument == spec.argument &&
          std::find(kept.begin(), kept.end(), m.index) == kept.end() &&
          (earliest == nullptr || m.index < earliest->index))
        earliest = &m;
    }
    if (earliest == nullptr) continue;
    kept.push_back(earliest->index);
    kept_roles.push_back(role);
    present[i] = true;
  }
  Plan plan;
  for (const LoadedModule& m : ours)
    if (std::find(kept.begin(), kept.end(), m.index) == kept.end()) plan.unload.push_back(m.index);
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!present[i]) plan.load.push_back(wanted[i]);
  return plan;
}

Plan plan_close(const std::vector<LoadedModule>& loaded) {
  Plan plan;
  for (const LoadedModule& m : ours_last_made_first(loaded)) plan.unload.push_back(m.index);
  return plan;
}

}  // namespace sb::virtual_mic
