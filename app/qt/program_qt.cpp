#include "app/program.h"

#include <QApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/board.h"
#include "app/device_list_port.h"
#include "app/fatal_error.h"
#include "app/qt/fatal_box_qt.h"
#include "app/qt/process_endings.h"
#include "app/run_board.h"
#include "app/toolkit_remote.h"
#include "assets/embedded_blobs.h"
#include "remote/remote_board.h"
#include "ui/decorations/decorations.h"
#include "ui/qt/main_window.h"
#include "ui/qt/remote_dialog.h"
#include "ui/qt/shell/qt_ui_hand_over.h"
#include "ui/qt/shell/tray_icon.h"
#include "ui/qt/shell/widget_visibility.h"
#include "ui/qt/shell/window_notice.h"
#include "ui/qt/widgets/device_list.h"
#include "ui/qt/widgets/volume_slider.h"

namespace sb {
namespace {

// The window's class (WM_CLASS "qinglan-soundboard") and its Wayland app id
// name the menu entry (packaging/linux), so docks group the window with it,
// however the program was started (the command is a link of another name).
constexpr const char* kApplicationName = "qinglan-soundboard";
constexpr const char* kDesktopFileName = "com.example.qinglan.soundboard";

// Qt ends the process on its own (abort) when no platform can be opened, for
// instance with no display at all. During start-up that is our fatal error:
// the window cannot be loaded. Qt's own lines still go to stderr first.
void startup_message_handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  const QByteArray local = text.toLocal8Bit();
  std::fprintf(stderr, "%s\n", local.constData());
  if (type == QtFatalMsg) report_fatal_error(0, kWindowLoadFailed);
}

// On X11 Qt hands its window pixels to the server through shared memory by
// default, and before painting a spot the server may still be reading it
// waits for a round trip to the server. The banner repaints the same strip
// eight times a second, so each move cost a wait and two extra wakes (the
// UI thread and Qt's event reader). Sent through the socket instead, the
// few rows a move paints are copied at once and nothing waits. Read once,
// when the application opens the display; a choice of the user's own stays.
class PixelsThroughTheSocket {
 public:
  PixelsThroughTheSocket() : ours_(!qEnvironmentVariableIsSet(kVariable)) {
    if (ours_) qputenv(kVariable, "1");
  }
  // Once the display is open: programs the board starts (a browser for a
  // link) do not inherit the choice.
  void display_opened() {
    if (ours_) qunsetenv(kVariable);
  }

 private:
  static constexpr const char* kVariable = "QT_XCB_NO_MITSHM";
  bool ours_;
};

class QtToolkit final : public BoardToolkit {
 public:
  QtToolkit(int argc, char** argv) : argc_(argc), argv_(argv) {}

  void open() override {
    const QtMessageHandler previous = qInstallMessageHandler(startup_message_handler);
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationName));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
    PixelsThroughTheSocket pixels;
    app_ = new QApplication(argc_, argv_);
    pixels.display_opened();
    qInstallMessageHandler(previous);
  }
  FatalBox& fatal_box() override { return fatal_box_; }

  void load_window(FormHandlers handlers, Decorations& decorations) override {
    remote_.wire(handlers, [this](RemotePanelActions actions) {
      if (remote_dialog_ == nullptr) remote_dialog_ = new RemoteDialog(std::move(actions), window_);
      else remote_dialog_->open_again();
    });
    window_ = new MainWindow(std::move(handlers));
    decorations.attach(*window_);
    auto* list = window_->control<DeviceList>("组合框1");
    if (list == nullptr) throw std::runtime_error("the window has no 组合框1");
    devices_ = std::make_unique<DeviceListOf<DeviceList>>(*list);
    visibility_ = std::make_unique<WidgetVisibility>(*window_);
    notice_ = std::make_unique<WindowNotice>(*window_);
    hand_over_ = std::make_unique<QtUiHandOver>(*app_);
  }
  DeviceListPort& device_list() override { return *devices_; }
  WindowVisibility& visibility() override { return *visibility_; }
  UiHandOver& hand_over() override { return *hand_over_; }

  void make_tray(std::function<void(int)> on_event) override {
    tray_ = new TrayIcon(std::move(on_event), app_);
    // The tray icon goes with the window.
    QObject::connect(app_, &QGuiApplication::lastWindowClosed, tray_, &TrayIcon::remove);
  }
  bool tray_shown() const override {
    return tray_->shown() && QSystemTrayIcon::isSystemTrayAvailable();
  }

  void end_with(Board& board) override {
    // The session's end asks the same close question as the close box.
    QObject::connect(app_, &QGuiApplication::commitDataRequest, app_,
                     [&board](QSessionManager&) { board.handle_close_query(); });
    // Without one, the system's end signal takes the close box's path; the
    // loop is told to end even when the window was hidden.
    close_on_termination_signals([this] {
      window_->close();
      QCoreApplication::quit();
    });
    end_on_lost_display();
  }

  void show_notice(const Notice& notice) override {
    notice_->show(QString::fromStdString(notice.line), QString::fromStdString(notice.details));
  }

  void attach_remote(Board& board) override {
    auto* slider = window_->control<VolumeSlider>("滑块条1");
    remote_.attach(
        board, *hand_over_, [this](int position) { set_slider_position(position); },
        slider != nullptr ? slider->position() : kRemoteSliderMax);
  }

  void apply_visual_style() override { window_->apply_visual_style(); }
  void set_tray_icon() override {
    tray_->set(blob_tray_icon().bytes(), QString::fromUtf8(kTrayTooltip));
  }
  void set_slider_position(int position) override {
    if (auto* slider = window_->control<VolumeSlider>("滑块条1")) slider->set_position(position);
  }
  void focus_window() override {
    window_->activateWindow();
    window_->setFocus();
  }
  void* window_handle() override { return reinterpret_cast<void*>(window_->winId()); }

  void show_window() override {
    window_->show();
    window_->activateWindow();
  }
  void come_forward() override {
    if (!visibility_->visible()) visibility_->set_visible(true);
    if (visibility_->minimised()) {
      visibility_->set_minimised(false);
      return;
    }
    window_->raise();
    window_->activateWindow();
  }
  void run_event_loop() override { app_->exec(); }

 private:
  int argc_;  // QApplication keeps a reference to it
  char** argv_;
  QtFatalBox fatal_box_;
  QApplication* app_ = nullptr;
  MainWindow* window_ = nullptr;
  std::unique_ptr<DeviceListOf<DeviceList>> devices_;
  std::unique_ptr<WidgetVisibility> visibility_;
  std::unique_ptr<WindowNotice> notice_;
  std::unique_ptr<QtUiHandOver> hand_over_;
  TrayIcon* tray_ = nullptr;
  ToolkitRemote remote_;
  RemoteDialog* remote_dialog_ = nullptr;  // made at the first "手机遥控…"
};

}  // namespace

void run_program(int argc, char** argv) {
  run_board(*new QtToolkit(argc, argv));  // never destroyed, like the Board
}

}  // namespace sb
