#include "app/board.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "app/fatal_error.h"
#include "app/hotkey_wiring.h"
#include "assets/embedded_blobs.h"
#include "audio/library_engine.h"
#include "hotkeys/bindings.h"
#include "platform/utf8_path.h"
#include "ui/shell/ui_hand_over.h"

namespace sb {

Board::Board(BoardParts parts)
    : platform_(parts.platform),
      folders_(std::move(parts.folders)),
      engine_library_(parts.engine_library),
      engine_(std::move(parts.engine)),
      engine_moved_(std::move(parts.engine_moved)),
      engine_passed_over_(std::move(parts.engine_passed_over)),
      playback_(*engine_),
      sound_server_(std::move(parts.sound_server)),
      virtual_mic_(sound_server_ ? std::make_unique<VirtualMic>(*sound_server_) : nullptr),
      mic_keeper_(virtual_mic_ ? std::make_unique<MicKeeper>(
                                     *virtual_mic_,
                                     [this](int attempts) {
                                       return engine_misses_mic_output(*engine_, attempts);
                                     },
                                     [this](const MicReport& report) {
                                       // ui_ was set before the worker started.
                                       ui_->run([this, report] {
                                         if (selector_) selector_->virtual_mic_changed(report);
                                       });
                                     })
                               : nullptr),
      hotkeys_(std::move(parts.hotkeys)),
      handlers_(make_handlers()) {}

FormHandlers Board::make_handlers() {
  FormHandlers h;
  h.play_clip = [this](Clip clip) { play_clip(clip); };
  h.stop_playback = [this] { stop_playback(); };
  h.volume_changed = [this](int position) { apply_volume(position); };
  h.device_selected = [this](std::optional<int> picked) {
    tell_pick(switch_output_device(picked));
  };
  h.toggle_window = [this] { toggle_main_window(); };
  h.close_query = [this] { handle_close_query(); };
  return h;
}

void Board::attach_shell(WindowVisibility& window, UiHandOver& ui,
                         std::function<bool()> can_call_back) {
  // The close leaves the virtual microphone in place: a program recording
  // it keeps the host's voice, and the next start takes it over.
  shell_.emplace(
      window, ui, [this] { release_engine(); }, std::move(can_call_back));
  ui_ = &ui;
  if (mic_keeper_) mic_keeper_->start();
}

void Board::release_engine() {
  // Free waits for SDL's audio thread, which can hang in a sound server that
  // stopped answering: the close goes on after a deadline, and the process
  // ends (end()) with the release still waiting on its own thread.
  constexpr auto kReleaseDeadline = std::chrono::milliseconds(800);
  auto released = std::make_shared<std::promise<void>>();
  std::future<void> done = released->get_future();
  try {
    std::thread([this, released] {
      engine_->Free();  // the result does not matter
      released->set_value();
    }).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "release the engine on a thread of its own: %s\n", e.what());
    engine_->Free();
    return;
  }
  if (done.wait_for(kReleaseDeadline) != std::future_status::ready)
    std::fprintf(stderr, "the engine did not release its device in time; ending all the same\n");
}

void Board::toggle_main_window() {
  if (shell_) shell_->toggle_main_window();
}

void Board::handle_tray_event(int kind) {
  if (shell_) shell_->handle_tray_event(kind);
}

void Board::handle_close_query() {
  if (shell_) shell_->handle_close_query();
}

void Board::register_hotkeys() {
  if (!hotkeys_) return;
  register_program_hotkeys(hotkeys_->registry(), handlers_);
  hotkeys_->watch_status([this](const HotkeyStatus& status) {
    f10_everywhere_.store(f10_seen_everywhere(status));
    const HotkeyNotice said = hotkey_notice(status, bound_key_codes());
    hotkey_notice_ = {said.line, said.details};
    show_notice();
  });
}

VirtualMicHookup Board::virtual_mic_hookup() {
  return {mic_keeper_.get(), [this](const Notice& said) { tell(device_notice_, said); }};
}

void Board::tell(Notice& source, const Notice& said) {
  if (!said.line.empty())
    std::fprintf(stderr, "%s (%s)\n", said.line.c_str(), said.details.c_str());
  source = said;
  show_notice();
}

Status Board::switch_output_device(std::optional<int> picked) {
  if (!selector_) return Status::failure("pick an output device", 0, "no device list yet");
  // A per-user settings folder may not exist yet; beside the executable this
  // finds the folder there and does nothing. The device is opened all the
  // same when it cannot be made.
  const Status made = platform_.create_directories(folders_.settings_file.parent_path());
  const Status saved = selector_->switch_output_device(picked);
  return made.ok() ? saved : made;
}

void Board::tell_pick(const Status& saved) {
  if (saved.ok()) {
    pick_notice_ = {};
  } else {
    std::fprintf(stderr, "%s\n", saved.message().c_str());
    pick_notice_ = {kPickNotSaved, "The picked device could not be saved: " + saved.message()};
  }
  show_notice();
}

void Board::tell_keys_out_of_reach() {
  elevated_notice_ = {kKeysMissElevatedPrograms,
                      "A program of a higher integrity level (run as administrator) had the "
                      "window in front: Windows keeps the keyboard's state from the board then."};
  show_notice();
}

void Board::follow_outputs(UiHandOver& ui) {
  if (!selector_ || output_watch_) return;
  output_watch_.emplace(
      [this] { return selector_->take_listing(); },
      [this, &ui](OutputListing listing) {
        ui.run([this, listing = std::move(listing)] { selector_->follow_listing(listing); });
      },
      std::chrono::seconds(1));
}

void Board::show_notices_with(std::function<void(const Notice&)> show) {
  show_notice_ = std::move(show);
}

std::string engine_passed_over_line(const EnginePassedOver& passed, bool beside) {
  std::string line = beside ? "程序旁的" : "引擎文件夹中的";
  line += path_utf8(passed.file.filename());
  if (!passed.missing_function.empty()) {
    line += "缺少输出命令“" + passed.missing_function + "”";
  } else {
#ifdef _WIN32
    constexpr int kBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT: a build for another processor
    if (passed.why.code == kBadExeFormat) line += "与本程序的位数不符";
    else line += "无法载入";
#else
    line += "无法载入";
#endif
  }
  return line + "，没有使用它，已改用本程序自带的音效引擎";
}

void Board::tell_engine() {
  if (!engine_passed_over_) return;
  const std::optional<EnginePassedOver> passed = engine_passed_over_();
  if (!passed) return;
  const bool beside = passed->file.parent_path() == platform_.executable_directory();
  engine_notice_ = {
      engine_passed_over_line(*passed, beside),
      passed->why.message() + "; the board's own engine is loaded from " + path_utf8(passed->used)};
  show_notice();
}

void Board::show_notice() {
  if (!show_notice_) return;
  if (!pick_notice_.line.empty()) show_notice_(pick_notice_);
  else if (!engine_notice_.line.empty()) show_notice_(engine_notice_);
  else if (!output_notice_.line.empty()) show_notice_(output_notice_);
  else if (!device_notice_.line.empty()) show_notice_(device_notice_);
  else if (!elevated_notice_.line.empty()) show_notice_(elevated_notice_);
  else show_notice_(hotkey_notice_);
}

void Board::end() {
  if (hotkeys_) hotkeys_->registry().clear();
  // A pass of the worker that is making the microphone is let finish: the
  // set it leaves behind is whole.
  constexpr auto kSettle = std::chrono::milliseconds(300);
  if (mic_keeper_ && !mic_keeper_->settle(kSettle))
    std::fprintf(stderr, "the virtual microphone's worker is still waiting for the sound server\n");
  std::fflush(nullptr);
  std::_Exit(0);
}

Board& make_board(Platform& platform) {
  const std::filesystem::path dir = platform.executable_directory();
  // Relative names then mean the program's folder; should that fail, every
  // file the board names is a full path all the same.
  if (Status entered = platform.enter_directory(dir); !entered.ok())
    std::fprintf(stderr, "%s\n", entered.message().c_str());
  ProgramFolders folders = choose_program_folders(dir, platform);
  auto engine = std::make_unique<LibraryEngine>(
      platform, folders.engine_dir,
      [](int code, std::string_view message) { report_fatal_error(code, message); },
      OwnEngine{own_engine_folder(platform), blob_engine_library().bytes()});
  LibraryEngine& bound = *engine;
  return *new Board(
      {platform, std::move(folders), blob_engine_library().bytes(), std::move(engine),
       [&bound](const std::filesystem::path& engine_dir) { bound.load_from(engine_dir); },
       make_sound_server(), make_system_hotkeys(), [&bound] { return bound.passed_over(); }});
}

}  // namespace sb
