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
// What other programs show for the microphone, and the output the engine
// opens (its name in the engine's device list).
inline constexpr const char* kMicDescription = "青岚音效麦克风";
inline constexpr const char* kEffectsDescription = "青岚音效-效果";
inline constexpr const char* kMixDescription = "青岚音效麦克风-混音";
// The loopbacks' target latency: low enough for a voice, high enough for the
// server to keep it steady on a loaded machine.
inline constexpr int kLoopbackLatencyMs = 20;

struct ModuleSpec {
  std::string name;
  std::string argument;
  bool operator==(const ModuleSpec&) const = default;
};

// The five modules in load order, each needing the ones before it.
std::vector<ModuleSpec> wanted_modules(std::string_view default_sink,
                                       std::string_view default_source);

// Whether a loaded module is one the board made (its argument carries the
// mark); the role it plays ("mix", "effects", ...), empty when not ours.
std::string role_of(const LoadedModule& module);
// Whether a device name is one of ours (a default that is ours would loop).
bool is_our_device(std::string_view name);

struct Plan {
  std::vector<std::uint32_t> unload;  // in this order
  std::vector<ModuleSpec> load;       // then these, in this order
  bool operator==(const Plan&) const = default;
};

// To make the microphone: nothing when exactly the wanted set is loaded
// (each module once, with the wanted argument); otherwise every module of
// ours goes, last-made first, and the whole set is made anew. Modules not
// ours are never in the plan.
Plan plan_open(const std::vector<LoadedModule>& loaded, const std::vector<ModuleSpec>& wanted);
// To take the microphone down: every module of ours, last-made first.
Plan plan_close(const std::vector<LoadedModule>& loaded);

}  // namespace sb::virtual_mic
