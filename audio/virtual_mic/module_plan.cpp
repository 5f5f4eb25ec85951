/*
 * Writes the argument strings of the microphone's modules and works out, from the server's module
 * list, what to unload and load. Each argument carries a mark with the module's role, and role_of
 * reads it back, so ownership rests on the server's own list and not on state kept here. Both
 * plans sort our modules so that dependents go before what they stand on. Opening compares whole
 * arguments, so a changed default device leads to a full rebuild.
 */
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
  return {
      {"module-null-sink", "sink_name=" + mix + " sink_properties=" +
                               properties("device.description", kMixDescription, "mix")},
      {"module-remap-sink", "sink_name=" + effects + " master=" + mix + " sink_properties=" +
                                properties("device.description", kEffectsDescription, "effects")},
      {"module-loopback", loopback(effects + ".monitor", default_sink, "青岚音效-监听", "listen")},
      {"module-loopback", loopback(default_source, mix, "青岚音效-麦克风输入", "voice")},
      {"module-remap-source", "source_name=" + std::string(kMicSource) + " master=" + mix +
                                  ".monitor source_properties=" +
                                  properties("device.description", kMicDescription, "mic")},
  };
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

Plan plan_open(const std::vector<LoadedModule>& loaded, const std::vector<ModuleSpec>& wanted) {
  std::vector<LoadedModule> ours = ours_last_made_first(loaded);
  // Exactly the wanted set: every wanted module once, nothing else of ours.
  bool complete = ours.size() == wanted.size();
  for (const ModuleSpec& spec : wanted) {
    const auto same = [&](const LoadedModule& m) {
      return m.name == spec.name && m.argument == spec.argument;
    };
    // Equal sizes alone would accept a duplicate in place of a missing module. With five of ours
    // and each of the five specs found exactly once, there is no room for a stray one.
    complete = complete && std::count_if(ours.begin(), ours.end(), same) == 1;
  }
  if (complete) return {};
  Plan plan;
  // Nothing is kept from a partial set, since a surviving module may be tied to one that has to be
  // replaced.
  for (const LoadedModule& m : ours) plan.unload.push_back(m.index);
  plan.load = wanted;
  return plan;
}

Plan plan_close(const std::vector<LoadedModule>& loaded) {
  Plan plan;
  for (const LoadedModule& m : ours_last_made_first(loaded)) plan.unload.push_back(m.index);
  return plan;
}

}  // namespace sb::virtual_mic
