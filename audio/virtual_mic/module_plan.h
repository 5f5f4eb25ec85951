// The modules that make the board's virtual microphone, and what to load or
// unload to get from what the server has to what the board wants. Pure
// logic: no server calls.
//
// The shape (every name ours, every module marked "qinglan.vmic=ROLE" in its
// argument so that it is found again by a board that was killed):
//   mix     null sink qinglan_vmic_mix               the microphone's mixer
//   effects remap sink qinglan_vmic_effects -> mix   the engine plays here;
//                                                    a filter, so no added delay
//   listen  loopback effects.monitor -> default sink the host hears the effects
//   voice   loopback default source -> mix           the host's voice
//   mic     remap source qinglan_vmic <- mix.monitor "青岚音效麦克风": a real
//                                                    source, which browsers that
//                                                    hide monitors still list
// The loopbacks name both ends and may not move: when the host's microphone
// or output goes away their module ends, which the board notices, instead of
// the server moving them onto another device (one of ours would loop).
//
// The set outlives the board that made it (a capture of the microphone in a
// streaming program must not end with the board): the next board takes a
// whole set over as it is, and makes anything less than a whole set anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/virtual_mic/sound_server.h"

namespace sb::virtual_mic {

inline constexpr const char* kMixSink = "qinglan_vmic_mix";
inline constexpr const char* kEffectsSink = "qinglan_vmic_effects";
inline constexpr const char* kMicSource = "qinglan_vmic";
// What other programs show for the microphone, and for the two sinks, which
// streaming programs list among the outputs to capture: their names say
// they are not for picking. The effects sink's is also the name the engine
// lists it by (SDL lists a sink by its description).
inline constexpr const char* kMicDescription = "青岚音效麦克风";
inline constexpr const char* kEffectsDescription = "青岚音效-效果（内部，勿选）";
inline constexpr const char* kMixDescription = "青岚音效（内部，勿选）";
// The loopbacks' target latency: low enough for a voice, high enough for the
// server to keep it steady on a loaded machine.
inline constexpr int kLoopbackLatencyMs = 20;

struct ModuleSpec {
  std::string name;
  std::string argument;
  bool operator==(const ModuleSpec&) const = default;
};

// The modules in load order, each needing the ones before it: all five, or
// without the listen loopback when `default_sink` is empty and without the
// voice loopback when `default_source` is.
std::vector<ModuleSpec> wanted_modules(std::string_view default_sink,
                                       std::string_view default_source);

// Whether a loaded module is one the board made (its argument carries the
// mark); the role it plays ("mix", "effects", ...), empty when not ours.
std::string role_of(const LoadedModule& module);
// Whether a device name is one of ours (a default that is ours would loop).
bool is_our_device(std::string_view name);
// Whether a name the engine lists is one of our sinks (never offered as an
// output of its own).
bool is_our_output(std::string_view listed);

// The host's devices a set connects: the sink the host hears the effects on
// and the microphone the voice comes from.
struct Ends {
  std::string sink;
  std::string source;
  bool operator==(const Ends&) const = default;
};

// What a loaded set of ours connects: its listen loopback's sink and its
// voice loopback's source; empty where there is no such module.
Ends ends_of(const std::vector<LoadedModule>& loaded);

// The ends to make the set with, each the first usable of: what the loaded
// set connects (so that a set is taken over as it is), what the board used
// last (a microphone that comes back is taken again), the server's default.
// Usable: listed by the server and not ours; a source also not a monitor.
// Empty where none is usable.
Ends choose_ends(const Ends& loaded, const Ends& last, const Ends& defaults,
                 const std::vector<std::string>& sinks, const std::vector<SourceEntry>& sources);

struct Plan {
  std::vector<std::uint32_t> unload;  // in this order
  std::vector<ModuleSpec> load;       // then these, in this order
  bool operator==(const Plan&) const = default;
};

// To make the microphone whole: a loaded module of ours that is exactly a
// wanted one (the earliest made, when there are more) stays, as long as
// what it hangs on stays (the mix, and the effects for the listen
// loopback); every other module of ours goes, last-made first; the wanted
// ones missing then are made, in load order. So a whole set costs nothing,
// and a set that lost its microphone's loopback gets only that one again:
// programs recording the microphone keep their stream. Modules not ours are
// never in the plan.
Plan plan_open(const std::vector<LoadedModule>& loaded, const std::vector<ModuleSpec>& wanted);
// To take the microphone down: every module of ours, last-made first.
Plan plan_close(const std::vector<LoadedModule>& loaded);

}  // namespace sb::virtual_mic
