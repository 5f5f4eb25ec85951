// The process-wide audio parts the program wires together: one engine bound
// by name and one Playback over it. Both are created on first use and never
// destroyed, because detached hotkey threads may use them until the process
// ends.
//
// Start-up calls register_engine_binding once, before anything else here
// (nothing is loaded then); using the engine before that is a programming
// error and aborts.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "audio/engine_api.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "platform/platform.h"
#include "settings/program_folders.h"

namespace sb {

// platform: the system the engine is loaded through and the settings are
// written with (lives for the whole process). folders: where 配置.ini and
// bass.dll live (the engine is loaded from folders.engine_dir). on_fatal: the
// program's report_fatal_error (never returns).
void register_engine_binding(Platform& platform, ProgramFolders folders, FatalHandler on_fatal);

EngineApi& process_engine();
Playback& process_playback();

// The folders given to register_engine_binding, as deployment left them.
const ProgramFolders& program_folders();
Platform& process_platform();

// The board's virtual microphone where this platform can make one (none on
// Windows): made on first use, never destroyed. Its notices go to the
// function given to set_virtual_mic_notice. UI thread only.
VirtualMicHookup process_virtual_mic();
void set_virtual_mic_notice(std::function<void(const Notice&)> notice);

// Deployment put the engine elsewhere: it is loaded from `engine_dir`. UI
// thread, before the first engine call.
void load_engine_from(const std::filesystem::path& engine_dir);

// 组合框1's item-selected handler over the process-wide engine; `picked` is
// the chosen item's value. The Status says why the pick could not be saved
// (the device is open all the same).
Status switch_output_device(DeviceListPort& list, std::optional<int> picked, void* window);
// Checks the live virtual microphone (a timer calls it about once a second).
void watch_virtual_mic(DeviceListPort& list, void* window);

// The close query's engine release (BASS_Free), the result ignored; the
// virtual microphone goes with it.
void release_engine();

}  // namespace sb
