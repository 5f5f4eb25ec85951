#include "app/board_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/executable_directory.h"
#include "app/fatal_error.h"
#include "app/process_state.h"
#include "audio/audio_process.h"
#include "audio/playback.h"
#include "settings/program_folders.h"
#include "ui/decorations/decorations.h"
#include "ui/shell/shell.h"

namespace sb {

void start_board_process() {
  const std::filesystem::path dir = executable_directory();
  enter_directory(dir);
  register_engine_binding(choose_program_folders(dir, platform_folder_probe()),
                          [](int code, std::string_view message) {
                            report_fatal_error(code, message);
                          });
  init_process_state();
}

FormHandlers board_handlers(Decorations& decorations,
                            std::function<void(std::optional<int>)> device_selected) {
  FormHandlers h;
  h.play_clip = [](Clip clip) { play_clip(clip); };
  h.stop_playback = [] { stop_playback(); };
  h.volume_changed = [](int position) { apply_volume(position); };
  h.device_selected = std::move(device_selected);
  h.toggle_window = [] { toggle_main_window(); };
  h.close_query = [] { handle_close_query(); };
  decorations.bind(h);
  return h;
}

void end_board_process() {
  exit_cleanup();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sb
