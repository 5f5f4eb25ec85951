#include "app/creation_sequence.h"

#include <memory>

#include "app/board.h"
#include "audio/engine_deployment.h"

namespace sb {

void Board::creation_sequence(CreationSteps& steps) {
  auto record = std::make_unique<DeviceInfo>();  // zeroed
  const auto engine_dir = deploy_engine(platform_, folders_, engine_library_);
  if (engine_dir != folders_.engine_dir) {
    folders_.engine_dir = engine_dir;
    if (engine_moved_) engine_moved_(engine_dir);
  }
  steps.register_hotkeys();
  steps.apply_visual_style();
  steps.init_decorations();
  steps.set_tray_icon();
  selector_.emplace(*engine_, platform_, steps.device_list(), folders_.settings_file,
                    steps.window_handle(), virtual_mic_hookup(),
                    [this](const Notice& said) { tell(output_notice_, said); });
  selector_->fill_device_list(*record);  // the first engine call: the library is loaded
  tell_engine();
  selector_->open_output_device();
  playback_.set_current_volume(1.0f);
  steps.set_slider_position(slider_of_volume(playback_.current_volume()));
  steps.focus_window();
  record.reset();
}

}  // namespace sb
