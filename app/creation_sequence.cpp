/*
 * Sets up the engine, the window and the output device in one fixed run. The one-argument form
 * gathers the process-wide objects into a context and passes it to the other, which does the work.
 * Window actions go through the steps object, audio through the context.
 */
#include "app/creation_sequence.h"

#include <memory>

#include "assets/embedded_blobs.h"
#include "audio/audio_process.h"
#include "audio/engine_deployment.h"

namespace sb {

void creation_sequence(CreationSteps& steps, const CreationContext& context) {
  auto record = std::make_unique<DeviceInfo>();  // zeroed
  const auto engine_dir = deploy_engine(context.platform, context.folders, context.engine_library);
  // Runs before the selector exists, so that an engine deployed elsewhere is loaded from there
  // before a device is opened.
  if (engine_dir != context.folders.engine_dir && context.engine_moved)
    context.engine_moved(engine_dir);
  steps.register_hotkeys();
  steps.apply_visual_style();
  steps.init_decorations();
  steps.set_tray_icon();
  OutputDeviceSelector selector(context.engine, context.platform, steps.device_list(),
                                context.folders.settings_file, steps.window_handle(),
                                context.virtual_mic);
  selector.fill_device_list(*record);
  selector.open_output_device();
  context.playback.set_current_volume(1.0f);
  // The slider is derived from the stored volume, so the two agree: 1.0 gives position 50.
  steps.set_slider_position(slider_of_volume(context.playback.current_volume()));
  steps.focus_window();
  record.reset();
}

void creation_sequence(CreationSteps& steps) {
  const CreationContext context{
      process_engine(),     process_playback(),
      program_folders(),    blob_engine_library().bytes(),
      process_platform(),   [](const std::filesystem::path& dir) { load_engine_from(dir); },
      process_virtual_mic()};
  creation_sequence(steps, context);
}

}  // namespace sb
