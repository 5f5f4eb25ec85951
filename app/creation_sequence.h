// creation_sequence: what the main window runs once, right after it and its
// controls exist and before the first event is handled.
//
// The eleven steps, in order:
//   1 a zeroed DeviceInfo record;       2 deploy the engine library;
//   3 register the eight hotkeys;       4 the visual style;
//   5 init_decorations;                 6 the tray icon;
//   7 fill_device_list;                 8 open_output_device;
//   9 current_volume = 1.0, slider = 50; 10 focus the window;
//   11 release the record.
// The window side (the program's wiring) implements CreationSteps; a step
// that has nothing to do yet is an empty method, never a missing call.
//
// Thread rules: UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <span>

#include "audio/engine_api.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "platform/platform.h"
#include "settings/program_folders.h"

namespace sb {

class CreationSteps {
 public:
  virtual ~CreationSteps() = default;
  virtual void register_hotkeys() = 0;  // F10, F5..F9, F3, F4 in that order
  virtual void apply_visual_style() = 0;
  virtual void init_decorations() = 0;
  virtual void set_tray_icon() = 0;                    // icon and its tooltip
  virtual DeviceListPort& device_list() = 0;           // 组合框1
  virtual void set_slider_position(int position) = 0;  // fires no event
  virtual void focus_window() = 0;
  virtual void* window_handle() = 0;  // passed to the engine's Init
};

// Everything the sequence works on besides the window.
struct CreationContext {
  EngineApi& engine;
  Playback& playback;
  ProgramFolders folders;  // where 配置.ini is read and the engine library deployed
  std::span<const unsigned char> engine_library;  // the embedded library's bytes
  Platform& platform;
  // Deployment put the engine in `engine_dir` instead of folders.engine_dir.
  std::function<void(const std::filesystem::path& engine_dir)> engine_moved;
  VirtualMicHookup virtual_mic{};  // the virtual microphone's entry, where there is one
};

void creation_sequence(CreationSteps& steps, const CreationContext& context);

// The same over the process-wide engine, playback and platform, the embedded
// engine library and this platform's virtual microphone.
void creation_sequence(CreationSteps& steps);

}  // namespace sb
