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
// Board::creation_sequence runs them; the window side (run_board's wiring)
// implements CreationSteps. A step that has nothing to do yet is an empty
// method, never a missing call.
//
// Thread rules: UI thread only.
#pragma once

#include "audio/output_device_selector.h"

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

}  // namespace sb
