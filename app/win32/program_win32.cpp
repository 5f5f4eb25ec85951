#include "app/program.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "app/creation_sequence.h"
#include "app/executable_directory.h"
#include "app/fatal_error.h"
#include "app/hotkey_wiring.h"
#include "app/process_state.h"
#include "app/device_list_port.h"
#include "app/win32/fatal_box_win32.h"
#include "assets/embedded_blobs.h"
#include "audio/audio_process.h"
#include "audio/playback.h"
#include "audio/program_folders.h"
#include "ui/shell/shell.h"
#include "ui/decorations/decorations.h"
#include "ui/win32/main_window.h"
#include "ui/win32/shell/tray_icon_win32.h"
#include "ui/win32/shell/window_hand_over_win32.h"
#include "ui/win32/shell/window_visibility_win32.h"
#include "ui/win32/widgets/device_list.h"

namespace sb {
namespace {

constexpr const char* kWindowLoadFailed = "载入启动窗口失败";
constexpr const char* kTrayTooltip = "青岚音效大师，按F10键打开/关闭";

// Everything the running program is made of. Created once and never
// destroyed: detached hotkey and banner threads may still reach into it
// when the message loop has ended, and the process ends without destructors.
struct Program {
  MainWindow* window = nullptr;
  std::unique_ptr<DeviceListOf<DeviceList>> devices;
  std::unique_ptr<Win32WindowVisibility> visibility;
  std::unique_ptr<WindowHandOver> hand_over;
  std::unique_ptr<Shell> shell;
  TrayIcon* tray = nullptr;
  Decorations* decorations = nullptr;

  void* window_handle() const { return window->hwnd(); }

  FormHandlers handlers() {
    FormHandlers h;
    h.play_clip = [](Clip clip) { play_clip(clip); };
    h.stop_playback = [] { stop_playback(); };
    h.volume_changed = [](int position) { apply_volume(position); };
    h.device_selected = [this] { switch_output_device(*devices, window_handle()); };
    h.toggle_window = [] { toggle_main_window(); };
    h.close_query = [] { handle_close_query(); };
    decorations->bind(h);
    return h;
  }
};

class WindowCreationSteps final : public CreationSteps {
 public:
  explicit WindowCreationSteps(Program& program) : p_(program) {}

  void register_hotkeys() override { register_program_hotkeys(); }
  void apply_visual_style() override { p_.window->apply_visual_style(); }
  void init_decorations() override { p_.decorations->init_decorations(); }
  void set_tray_icon() override { p_.tray->set(blob_tray_icon().bytes(), kTrayTooltip); }
  DeviceListPort& device_list() override { return *p_.devices; }
  void set_slider_position(int position) override {
    if (FormControl* slider = p_.window->control("滑块条1")) {
      SendMessageW(slider->hwnd, TBM_SETPOS, TRUE, position);
    }
  }
  void focus_window() override {
    SetForegroundWindow(p_.window->hwnd());
    SetFocus(p_.window->hwnd());
  }
  void* window_handle() override { return p_.window_handle(); }

 private:
  Program& p_;
};

}  // namespace

void run_program(int, char**) {
  // The shell's address handlers may be COM objects.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  static Win32FatalBox fatal_box;
  install_fatal_box(&fatal_box);

  auto* program = new Program;  // never destroyed, see Program
  const std::filesystem::path dir = executable_directory();
  enter_directory(dir);
  // Beside the program when its folder can be written, else per-user folders.
  register_engine_binding(choose_program_folders(dir, platform_folder_probe()),
                          [](int code, std::string_view message) {
                            report_fatal_error(code, message);
                          });

  init_process_state();
  // The exit clean-up is this program's own: it runs below, once the loop
  // has returned, and never on the fatal path.

  program->decorations = new Decorations();
  try {
    program->window = new MainWindow(program->handlers());
  } catch (const std::exception&) {
    report_fatal_error(0, kWindowLoadFailed);
  }
  MainWindow& window = *program->window;
  program->decorations->attach(window);
  program->devices = std::make_unique<DeviceListOf<DeviceList>>(window.device_list());
  program->visibility = std::make_unique<Win32WindowVisibility>(window.hwnd());
  program->hand_over = std::make_unique<WindowHandOver>(window);
  program->shell = std::make_unique<Shell>(*program->visibility, *program->hand_over,
                                           [] { release_engine(); });
  install_shell(program->shell.get());
  program->tray = new TrayIcon(window, [](int kind) { handle_tray_event(kind); });

  window.show_centred();
  {
    WindowCreationSteps steps(*program);
    creation_sequence(steps);
  }

  window.run_message_loop();
  exit_cleanup();
  std::fflush(nullptr);
  // Detached threads may still run: end without running destructors under them.
  std::_Exit(0);
}

}  // namespace sb
