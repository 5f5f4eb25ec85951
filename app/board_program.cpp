/*
 * Carries the program through its start, its window's handlers, a device pick and its end.
 * start_board_process comes first, since it binds the engine and creates the hotkey state used
 * later; end_board_process comes last and never returns. A failed folder change or device pick
 * goes to stderr and the program carries on.
 */
#include "app/board_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "app/fatal_error.h"
#include "app/process_state.h"
#include "audio/audio_process.h"
#include "audio/playback.h"
#include "platform/platform.h"
#include "settings/program_folders.h"
#include "ui/decorations/decorations.h"
#include "ui/shell/shell.h"

namespace sb {

void start_board_process(Platform& platform) {
  const std::filesystem::path dir = platform.executable_directory();
  // Relative names then mean the program's folder; should that fail, every
  // file the board names is a full path all the same.
  if (Status entered = platform.enter_directory(dir); !entered.ok())
    std::fprintf(stderr, "%s\n", entered.message().c_str());
  register_engine_binding(
      platform, choose_program_folders(dir, platform),
      [](int code, std::string_view message) { report_fatal_error(code, message); });
  init_process_state();
}

PickNotice pick_output_device(DeviceListPort& list, std::optional<int> picked, void* window) {
  const Status saved = switch_output_device(list, picked, window);
  if (saved.ok()) return {};
  std::fprintf(stderr, "%s\n", saved.message().c_str());
  return {kPickNotSaved, "The picked device could not be saved: " + saved.message()};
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
  // Binding comes last and works on h itself, so the handlers returned include those of the
  // decorations.
  decorations.bind(h);
  return h;
}

void end_board_process() {
  exit_cleanup();
  // _Exit need not write out stdio buffers, so pending output is flushed here first.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sb
