#include "app/program.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "app/board_program.h"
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

  void* window_handle() const { return window->hwnd(); }

  FormHandlers handlers() {
    // The Win32 window has no notice line: the reason goes to stderr.
    return board_handlers(*decorations,
                          [this] { (void)pick_output_device(*devices, window_handle()); });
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
  start_board_process(Platform::system());

  program->decorations = new Decorations();
  MainWindow& window = load_main_window<MainWindow>(program->handlers());
  program->window = &window;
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
  end_board_process();
}

}  // namespace sb
