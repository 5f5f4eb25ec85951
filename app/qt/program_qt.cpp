#include "app/program.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QSessionManager>
#include <cstdio>
#include <memory>

#include "app/board_program.h"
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
  // The notice line's two sources: a device pick that could not be saved
  // speaks over the hotkeys' word until a pick is saved again.
  HotkeyNotice hotkeys_said;
  PickNotice pick_said;
  TrayIcon* tray = nullptr;
  Decorations* decorations = nullptr;

  void* window_handle() const { return reinterpret_cast<void*>(window->winId()); }

  FormHandlers handlers() {
    return board_handlers(*decorations, [this] {
      pick_said = pick_output_device(*devices, window_handle());
      show_notice();
    });
  }

  void show_notice() {
    const bool pick = !pick_said.line.empty();
    notice->show(QString::fromStdString(pick ? pick_said.line : hotkeys_said.line),
                 QString::fromStdString(pick ? pick_said.details : hotkeys_said.details));
  }
};

class WindowCreationSteps final : public CreationSteps {
 public:
  explicit WindowCreationSteps(Program& program) : p_(program) {}

  void register_hotkeys() override {
    register_program_hotkeys();
    watch_hotkey_notice([program = &p_](const HotkeyNotice& said) {
      program->hotkeys_said = said;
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

}  // namespace

void run_program(int argc, char** argv) {
  auto* program = new Program;  // never destroyed, see Program
  const QtMessageHandler previous = qInstallMessageHandler(startup_message_handler);
  QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationName));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
  program->app = new QApplication(argc, argv);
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
  program->shell = std::make_unique<Shell>(*program->visibility, *program->hand_over,
                                           [] { release_engine(); }, can_call_back);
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

  window.show();
  {
    WindowCreationSteps steps(*program);
    creation_sequence(steps);
  }

  program->app->exec();
  end_board_process();
}

}  // namespace sb
