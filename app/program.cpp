#include "app/program.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/executable_directory.h"
#include "app/fatal_box_qt.h"
#include "app/fatal_error.h"

namespace sb {
namespace {

constexpr const char* kWindowLoadFailed = "载入启动窗口失败";

// Qt ends the process on its own (abort) when no platform can be opened, for
// instance with no display at all. During start-up that is our fatal error:
// the window cannot be loaded. Qt's own lines still go to stderr first.
void startup_message_handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  const QByteArray local = text.toLocal8Bit();
  std::fprintf(stderr, "%s\n", local.constData());
  if (type == QtFatalMsg) report_fatal_error(0, kWindowLoadFailed);
}

}  // namespace

void run_program(int argc, char** argv) {
  // The application object is never destroyed: detached hotkey and banner
  // threads may still hand work to it when the loop has ended.
  const QtMessageHandler previous = qInstallMessageHandler(startup_message_handler);
  auto* app = new QApplication(argc, argv);
  qInstallMessageHandler(previous);
  static QtFatalBox fatal_box;
  install_fatal_box(&fatal_box);

  const std::filesystem::path dir = executable_directory();
  enter_directory(dir);

  QWidget* window = nullptr;
  try {
    window = new QLabel(QStringLiteral("青岚音效大师"));
  } catch (const std::exception&) {
    report_fatal_error(0, kWindowLoadFailed);
  }
  window->show();

  app->exec();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sb
