#include "app/program.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/board_program.h"
#include "app/board_seat.h"
#include "app/creation_sequence.h"
#include "app/device_list_port.h"
#include "app/qt/fatal_box_qt.h"
#include "app/qt/process_endings.h"
#include "app/fatal_error.h"
#include "app/hotkey_wiring.h"
#include "assets/embedded_blobs.h"
#include "audio/audio_process.h"
#include "platform/platform.h"
#include "ui/decorations/decorations.h"
#include "ui/qt/main_window.h"
#include "ui/shell/shell.h"
#include "ui/qt/shell/tray_icon.h"
#include "ui/qt/shell/qt_ui_hand_over.h"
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

// Everything the running program is made of. Created once and never
// destroyed: detached hotkey and banner threads may still reach into it
// when the event loop has ended, and the process ends without destructors.
struct Program {
  QApplication* app = nullptr;
  MainWindow* window = nullptr;
  std::unique_ptr<DeviceListOf<DeviceList>> devices;
  std::unique_ptr<WidgetVisibility> visibility;
  std::unique_ptr<QtUiHandOver> hand_over;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<WindowNotice> notice;
  TrayIcon* tray = nullptr;
  Decorations* decorations = nullptr;
  // The notice line's three sources, first to speak first: a device pick that
  // could not be saved (until a pick is saved again), why the virtual
  // microphone is not live, else where the hotkeys work.
  PickNotice pick_said;
  Notice device_notice;
  HotkeyNotice hotkey_notice;
  bool shown = false;  // set once the creation sequence has shown the window

  void* window_handle() const { return reinterpret_cast<void*>(window->winId()); }

  void show_notice() {
    const auto show = [this](const std::string& line, const std::string& details) {
      notice->show(QString::fromStdString(line), QString::fromStdString(details));
    };
    if (!pick_said.line.empty()) show(pick_said.line, pick_said.details);
    else if (!device_notice.line.empty()) show(device_notice.line, device_notice.details);
    else show(hotkey_notice.line, hotkey_notice.details);
  }

  FormHandlers handlers() {
    return board_handlers(*decorations, [this](std::optional<int> picked) {
      pick_said = pick_output_device(*devices, picked, window_handle());
      show_notice();
    });
  }
};

class WindowCreationSteps final : public CreationSteps {
 public:
  explicit WindowCreationSteps(Program& program) : p_(program) {}

  void register_hotkeys() override {
    register_program_hotkeys();
    watch_hotkey_notice([program = &p_](const HotkeyNotice& said) {
      program->hotkey_notice = said;
      program->show_notice();
    });
  }
  void apply_visual_style() override { p_.window->apply_visual_style(); }
  void init_decorations() override { p_.decorations->init_decorations(); }
  void set_tray_icon() override {
    p_.tray->set(blob_tray_icon().bytes(), QString::fromUtf8(kTrayTooltip));
  }
  DeviceListPort& device_list() override { return *p_.devices; }
  void set_slider_position(int position) override {
    if (auto* slider = p_.window->control<VolumeSlider>("滑块条1")) slider->set_position(position);
  }
  void focus_window() override {
    p_.window->activateWindow();
    p_.window->setFocus();
  }
  void* window_handle() override { return p_.window_handle(); }

 private:
  Program& p_;
};

// A later start's knock: the window shown if hidden, restored if minimised,
// and brought to the front. Before the first show it is on its way anyway.
void come_forward(Program& program) {
  if (!program.shown) return;
  if (!program.visibility->visible()) program.visibility->set_visible(true);
  if (program.visibility->minimised()) {
    program.visibility->set_minimised(false);
    return;
  }
  program.window->raise();
  program.window->activateWindow();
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

}  // namespace

void run_program(int argc, char** argv) {
  // A second start hands over to the first here and ends, before it opens
  // the display.
  InstanceSeat& seat = keep_board_seat();
  auto* program = new Program;  // never destroyed, see Program
  const QtMessageHandler previous = qInstallMessageHandler(startup_message_handler);
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationName));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
  PixelsThroughTheSocket pixels;
  program->app = new QApplication(argc, argv);
  pixels.display_opened();
  qInstallMessageHandler(previous);
  static QtFatalBox fatal_box;
  install_fatal_box(&fatal_box);

  start_board_process(Platform::system());

  program->decorations = new Decorations();
  MainWindow& window = load_main_window<MainWindow>(program->handlers());
  program->window = &window;
  program->decorations->attach(window);
  auto* list = window.control<DeviceList>("组合框1");
  if (list == nullptr) report_fatal_error(0, kWindowLoadFailed);
  program->devices = std::make_unique<DeviceListOf<DeviceList>>(*list);
  program->visibility = std::make_unique<WidgetVisibility>(window);
  program->notice = std::make_unique<WindowNotice>(window);
  program->hand_over = std::make_unique<QtUiHandOver>(*program->app);
  program->tray = new TrayIcon([](int kind) { handle_tray_event(kind); }, program->app);
  // A hidden window comes back by the tray icon or by F10; with neither a
  // tray host nor keys seen in every application, F10 minimises instead.
  const auto can_call_back = [program] {
    return (program->tray->shown() && QSystemTrayIcon::isSystemTrayAvailable()) ||
           f10_reaches_a_hidden_window();
  };
  program->shell = std::make_unique<Shell>(
      *program->visibility, *program->hand_over, [] { release_engine(); }, can_call_back);
  install_shell(program->shell.get());
  // The tray icon goes with the window.
  QObject::connect(program->app, &QGuiApplication::lastWindowClosed, program->tray,
                   &TrayIcon::remove);
  // The session's end asks the same close question as the close box.
  QObject::connect(program->app, &QGuiApplication::commitDataRequest, program->app,
                   [](QSessionManager&) { handle_close_query(); });
  // Without one, the system's end signal takes the close box's path; the
  // loop is told to end even when the window was hidden.
  close_on_termination_signals([program] {
    program->window->close();
    QCoreApplication::quit();
  });
  end_on_lost_display();

  set_virtual_mic_notice([program](const Notice& said) {
    program->device_notice = said;
    program->show_notice();
  });

  seat.listen([program] { program->hand_over->run([program] { come_forward(*program); }); });

  // The window shows once it is set up: a fatal box of the sequence has no
  // board window behind it to click.
  {
    WindowCreationSteps steps(*program);
    creation_sequence(steps);
  }
  window.show();
  window.activateWindow();
  program->shown = true;
  // A live virtual microphone loses its source when the microphone is
  // unplugged: look once a second (nothing to do while it is not chosen).
  auto* watch = new QTimer(program->app);
  QObject::connect(watch, &QTimer::timeout, program->app,
                   [program] { watch_virtual_mic(*program->devices, program->window_handle()); });
  watch->start(1000);

  program->app->exec();
  end_board_process();
}

}  // namespace sb
