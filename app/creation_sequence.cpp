#include "app/creation_sequence.h"

#include <memory>

#include "assets/embedded_blobs.h"
#include "audio/audio_process.h"
#include "audio/engine_deployment.h"

namespace sb {

void creation_sequence(CreationSteps& steps, const CreationContext& context) {
  auto record = std::make_unique<DeviceInfo>();  // zeroed
  {
    // A per-user engine folder may not exist yet (beside the executable this
    // is a no-op); failures leave it to deployment and the binding.
    std::error_code ec;
    std::filesystem::create_directories(context.folders.engine_dir, ec);
  }
  deploy_engine_library(context.folders.engine_dir, context.engine_library, context.attributes);
  steps.register_hotkeys();
  steps.apply_visual_style();
  steps.init_decorations();
  steps.set_tray_icon();
  OutputDeviceSelector selector(context.engine, steps.device_list(),
                                context.folders.settings_file, steps.window_handle(),
                                context.virtual_mic);
  selector.fill_device_list(*record);
  selector.open_output_device();
  context.playback.set_current_volume(1.0f);
  steps.set_slider_position(slider_of_volume(context.playback.current_volume()));
  steps.focus_window();
  record.reset();
}

void creation_sequence(CreationSteps& steps) {
  const CreationContext context{process_engine(), process_playback(), program_folders(),
                                blob_engine_library().bytes(), platform_file_attributes(),
                                process_virtual_mic()};
  creation_sequence(steps, context);
}

}  // namespace sb
