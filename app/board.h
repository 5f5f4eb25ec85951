// Board: the running soundboard, one per process. It owns the engine
// binding, the playback over it, the virtual microphone, the one output
// device selector, the hotkeys and the shell; the window's handlers and the
// hotkey actions hold a Board& and call its operations.
//
// The detached-thread rule: hotkey actions and banner runs are detached
// threads that may still run when the process ends. So the program makes
// its Board once (make_board) and never destroys it, and the process ends
// through end() with _Exit: no destructor runs under a live worker.
//
// The virtual microphone's keeper runs on a worker of its own (it waits for
// the sound server so that the UI thread never does) and hands its news to
// the UI thread through the shell's hand-over.
//
// Thread rules: every member runs on the UI thread, except play_clip,
// stop_playback and apply_volume (any thread: they run as units under
// Playback's mutex) and toggle_main_window (any thread: handed over whole).
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "app/creation_sequence.h"
#include "audio/engine_api.h"
#include "audio/library_engine.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "audio/virtual_mic/mic_keeper.h"
#include "audio/virtual_mic/sound_server.h"
#include "audio/virtual_mic/virtual_mic.h"
#include "hotkeys/system_hotkeys.h"
#include "platform/platform.h"
#include "settings/program_folders.h"
#include "ui/form_handlers.h"
#include "ui/shell/shell.h"

namespace sb {

// What the notice line says after a device pick that could not be saved.
constexpr const char* kPickNotSaved = "所选设备未能保存，下次启动仍用原设备";

// What the notice line and the tray's balloon say once the keys were found
// not to reach a program run as administrator in front.
constexpr const char* kKeysMissElevatedPrograms =
    "热键在以管理员身份运行的程序里不起作用；要在那些程序里使用热键，请以管理员身份运行本软件";

// The notice line's sentence for an engine file that was passed over for our
// own engine (`beside`: the file lies beside the program).
std::string engine_passed_over_line(const EnginePassedOver& passed, bool beside);

// Everything a Board is made of besides the window. The program's come from
// make_board; tests hand in fakes.
struct BoardParts {
  Platform& platform;      // lives for the whole process
  ProgramFolders folders;  // where 配置.ini is read and the engine library deployed
  std::span<const unsigned char> engine_library;  // the embedded library's bytes
  std::unique_ptr<EngineApi> engine;
  // Deployment put the engine library in `engine_dir` instead of
  // folders.engine_dir: the engine is to load it from there.
  std::function<void(const std::filesystem::path& engine_dir)> engine_moved;
  std::unique_ptr<SoundServer> sound_server;  // none: no virtual microphone (Windows)
  std::unique_ptr<SystemHotkeys> hotkeys;     // none: no keys (tests)
  // Once the engine is loaded: why the library in the engine folder was
  // passed over for our own (LibraryEngine::passed_over). Empty: never.
  std::function<std::optional<EnginePassedOver>()> engine_passed_over;
};

class Board {
 public:
  explicit Board(BoardParts parts);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The window's handlers: the sound buttons, stop, the volume slider, F10's
  // hidden button, the device list and the close query (the decorations add
  // theirs). The hotkeys run the same ones.
  const FormHandlers& handlers() const { return handlers_; }

  // The buttons' and keys' operations.
  void play_clip(Clip clip) { playback_.play_clip(clip); }
  void stop_playback() { playback_.stop_playback(); }
  void apply_volume(int slider_position) { playback_.apply_volume(slider_position); }

  // The window's show-and-hide, once attach_shell has run (nothing before).
  // It also starts the virtual microphone's worker, whose news `ui` hands
  // over.
  void attach_shell(WindowVisibility& window, UiHandOver& ui, std::function<bool()> can_call_back);
  void toggle_main_window();
  void handle_tray_event(int kind);
  void handle_close_query();

  // The eleven steps (creation_sequence.h); makes the device selector over
  // the window's list. Once.
  void creation_sequence(CreationSteps& steps);
  // Registers the eight keys and watches where they work (the creation
  // sequence's third step calls it through the window's steps).
  void register_hotkeys();

  // Opens the device the user picked in 组合框1 (`picked`: the chosen item's
  // value) and stores it. The device is opened all the same; the Status says
  // why the pick could not be saved. The list's handler hands it to
  // tell_pick.
  Status switch_output_device(std::optional<int> picked);
  // Nothing on a saved pick (and the notice line forgets an earlier one);
  // else the reason to stderr and kPickNotSaved to the notice line.
  void tell_pick(const Status& saved);
  // From now on the device list follows the outputs that come and go: a
  // thread of the Board's takes the engine's listing about once a second
  // and hands what changed to the UI thread through `ui`. Once, after the
  // creation sequence.
  void follow_outputs(UiHandOver& ui);
  // The keys were found not to reach a program run as administrator in
  // front: kKeysMissElevatedPrograms to the notice line, for the session.
  void tell_keys_out_of_reach();

  // Where the notice line shows what there is to say, first to speak
  // first: a device pick that could not be saved (until a pick is saved
  // again), an engine file that was not used, the picked output that is
  // gone (until it is back), why the virtual microphone is not live, keys
  // that do not reach a program run as administrator, else where the
  // hotkeys work. Empty, or a window with no notice line: the reasons go to
  // stderr only.
  void show_notices_with(std::function<void(const Notice&)> show);

  // Whether F10 can bring back a hidden window: it is seen whatever
  // application has the focus. False before the hotkeys said. Any thread.
  bool f10_reaches_a_hidden_window() const { return f10_everywhere_.load(); }

  // After the event loop: the exit clean-up (the hotkey entries released; the
  // table stays, as the never-stopped timer refers to it; a pass of the
  // virtual microphone's worker is let finish, briefly), then the end with
  // status 0 without destructors (see the detached-thread rule above). The
  // virtual microphone stays, carrying the host's voice.
  [[noreturn]] void end();

  // What the buttons and keys play through.
  const Playback& playback() const { return playback_; }
  // Where 配置.ini is (the phone remote keeps its [远程] section there).
  const ProgramFolders& folders() const { return folders_; }

 private:
  FormHandlers make_handlers();
  VirtualMicHookup virtual_mic_hookup();
  void show_notice();
  // `said` becomes what `source` says (to stderr too), and the line shows.
  void tell(Notice& source, const Notice& said);
  void release_engine();
  // After the first engine call: tells why the engine file was passed over.
  void tell_engine();

  Platform& platform_;
  ProgramFolders folders_;
  const std::span<const unsigned char> engine_library_;
  const std::unique_ptr<EngineApi> engine_;
  const std::function<void(const std::filesystem::path&)> engine_moved_;
  const std::function<std::optional<EnginePassedOver>()> engine_passed_over_;
  Playback playback_;
  const std::unique_ptr<SoundServer> sound_server_;
  const std::unique_ptr<VirtualMic> virtual_mic_;
  const std::unique_ptr<MicKeeper> mic_keeper_;
  UiHandOver* ui_ = nullptr;  // set by attach_shell, before the keeper's worker starts
  const std::unique_ptr<SystemHotkeys> hotkeys_;
  const FormHandlers handlers_;
  std::optional<OutputDeviceSelector> selector_;  // made by the creation sequence
  std::optional<OutputWatch> output_watch_;       // after selector_: stops before it goes
  std::optional<Shell> shell_;                    // made by attach_shell
  std::atomic<bool> f10_everywhere_{false};
  std::function<void(const Notice&)> show_notice_;
  Notice pick_notice_, engine_notice_, output_notice_, device_notice_, elevated_notice_,
      hotkey_notice_;
};

// The program's Board over `platform` (Platform::system()): works in the
// program's own folder, binds the engine by name under the folders chosen
// for it (beside the program when that folder can be written, else per-user
// folders; a failure to bind is the fatal error), with this platform's sound
// server and hotkeys. Made on the UI thread, once the toolkit is open; never
// destroyed.
Board& make_board(Platform& platform);

}  // namespace sb
