#include "app/program.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "app/board_program.h"
#include "app/board_seat.h"
#include "app/creation_sequence.h"
#include "app/device_list_port.h"
#include "app/fatal_error.h"
#include "app/hotkey_wiring.h"
#include "app/win32/fatal_box_win32.h"
#include "assets/embedded_blobs.h"
#include "audio/audio_process.h"
#include "platform/platform.h"
#include "ui/shell/shell.h"
#include "ui/decorations/decorations.h"
#include "ui/win32/main_window.h"
#include "ui/win32/shell/tray_icon_win32.h"
#include "ui/win32/shell/window_hand_over_win32.h"
#include "ui/win32/shell/window_visibility_win32.h"
#include "ui/win32/widgets/device_list.h"

namespace sb {
namespace {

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
  bool shown = false;  // set once the creation sequence has shown the window

  void* window_handle() const { return window->hwnd(); }

  FormHandlers handlers() {
    // The Win32 window has no notice line: the reason goes to stderr.
    return board_handlers(*decorations, [this](std::optional<int> picked) {
      (void)pick_output_device(*devices, picked, window_handle());
    });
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

// A later start's knock: the window shown if hidden, restored if minimised,
// and brought to the front. Before the first show it is on its way anyway.
void come_forward(Program& program) {
  if (!program.shown) return;
  const HWND hwnd = program.window->hwnd();
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

}  // namespace

void run_program(int, char**) {
  // The shell's address handlers may be COM objects.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  static Win32FatalBox fatal_box;
  install_fatal_box(&fatal_box);
  // A second start hands over to the first here and ends.
  InstanceSeat& seat = keep_board_seat();

  auto* program = new Program;  // never destroyed, see Program
  start_board_process(Platform::system());

  program->decorations = new Decorations();
  MainWindow& window = load_main_window<MainWindow>(program->handlers());
  program->window = &window;
  program->decorations->attach(window);
  program->devices = std::make_unique<DeviceListOf<DeviceList>>(window.device_list());
  program->visibility = std::make_unique<Win32WindowVisibility>(window.hwnd());
  program->hand_over = std::make_unique<WindowHandOver>(window);
  program->shell =
      std::make_unique<Shell>(*program->visibility, *program->hand_over, [] { release_engine(); });
  install_shell(program->shell.get());
  program->tray = new TrayIcon(window, [](int kind) { handle_tray_event(kind); });

  seat.listen([program] { program->hand_over->run([program] { come_forward(*program); }); });

  // The window shows once it is set up: a fatal box of the sequence has no
  // board window behind it to click.
  {
    WindowCreationSteps steps(*program);
    creation_sequence(steps);
  }
  window.show_centred();
  program->shown = true;

  window.run_message_loop();
  end_board_process();
}

}  // namespace sb
