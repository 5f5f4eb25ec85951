#include "app/program.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "app/board.h"
#include "app/device_list_port.h"
#include "app/run_board.h"
#include "app/toolkit_remote.h"
#include "app/win32/fatal_box_win32.h"
#include "app/win32/foreground_watch_win32.h"
#include "assets/embedded_blobs.h"
#include "remote/remote_board.h"
#include "ui/decorations/decorations.h"
#include "ui/win32/main_window.h"
#include "ui/win32/remote_dialog.h"
#include "ui/win32/shell/tray_icon_win32.h"
#include "ui/win32/shell/window_hand_over_win32.h"
#include "ui/win32/shell/window_visibility_win32.h"
#include "ui/win32/widgets/device_list.h"

namespace sb {
namespace {

class Win32Toolkit final : public BoardToolkit {
 public:
  static constexpr const char* kBalloonTitle = "青岚音效大师";

  // The shell's address handlers may be COM objects.
  void open() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  }
  FatalBox& fatal_box() override { return fatal_box_; }

  void load_window(FormHandlers handlers, Decorations& decorations) override {
    remote_.wire(handlers,
                 [this](RemotePanelActions actions) { open_remote_dialog(std::move(actions)); });
    window_ = new MainWindow(std::move(handlers));
    decorations.attach(*window_);
    devices_ = std::make_unique<DeviceListOf<DeviceList>>(window_->device_list());
    visibility_ = std::make_unique<Win32WindowVisibility>(window_->hwnd());
    hand_over_ = std::make_unique<WindowHandOver>(*window_);
  }
  DeviceListPort& device_list() override { return *devices_; }
  WindowVisibility& visibility() override { return *visibility_; }
  UiHandOver& hand_over() override { return *hand_over_; }

  void make_tray(std::function<void(int)> on_event) override {
    tray_ = new TrayIcon(*window_, std::move(on_event));
  }
  bool tray_shown() const override { return tray_->shown(); }

  void show_notice(const Notice& notice) override {
    window_->show_notice(notice.line, notice.details);
  }

  // Watched once the window is shown: nothing to tell before, and the hook
  // costs the start nothing.
  void watch_keys_reach(std::function<void()> out_of_reach) override {
    keys_out_of_reach_ = std::move(out_of_reach);
  }

  void attach_remote(Board& board) override {
    FormControl* slider = window_->control("滑块条1");
    remote_.attach(
        board, *hand_over_, [this](int position) { set_slider_position(position); },
        slider != nullptr ? static_cast<int>(SendMessageW(slider->hwnd, TBM_GETPOS, 0, 0))
                          : kRemoteSliderMax);
  }

  void apply_visual_style() override { window_->apply_visual_style(); }
  void set_tray_icon() override { tray_->set(blob_tray_icon().bytes(), kTrayTooltip); }
  void set_slider_position(int position) override {
    if (FormControl* slider = window_->control("滑块条1")) {
      SendMessageW(slider->hwnd, TBM_SETPOS, TRUE, position);
    }
  }
  void focus_window() override {
    SetForegroundWindow(window_->hwnd());
    SetFocus(window_->hwnd());
  }
  void* window_handle() override { return window_->hwnd(); }

  void show_window() override {
    window_->show_centred();
    if (keys_out_of_reach_) watch_keys();
  }
  void come_forward() override {
    const HWND hwnd = window_->hwnd();
    if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
  }
  void watch_keys() {
    const bool watching = watch_foreground_elevation([this] {
      if (!tray_->balloon(kBalloonTitle, kKeysMissElevatedPrograms))
        std::fputs("the tray's balloon could not say where the keys do not reach\n", stderr);
      keys_out_of_reach_();
    });
    if (!watching) std::fputs("the window in front cannot be watched\n", stderr);
  }
  void run_event_loop() override { window_->run_message_loop(); }

 private:
  Win32FatalBox fatal_box_;
  MainWindow* window_ = nullptr;
  std::unique_ptr<DeviceListOf<DeviceList>> devices_;
  std::unique_ptr<Win32WindowVisibility> visibility_;
  std::unique_ptr<WindowHandOver> hand_over_;
  TrayIcon* tray_ = nullptr;
  std::function<void()> keys_out_of_reach_;
  ToolkitRemote remote_;
  std::unique_ptr<RemoteDialog> remote_dialog_;  // made at the first "手机遥控…"

  void open_remote_dialog(RemotePanelActions actions) {
    if (remote_dialog_ != nullptr) {
      remote_dialog_->open_again();
      return;
    }
    try {
      remote_dialog_ = std::make_unique<RemoteDialog>(std::move(actions), *window_);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the remote's dialog could not be made: %s\n", e.what());
    }
  }
};

}  // namespace

void run_program(int, char**) {
  run_board(*new Win32Toolkit);  // never destroyed, like the Board
}

}  // namespace sb
