#include "app/qt/process_endings.h"

// Qt's headers come before Xlib's, whose macros (Status, Bool) they refuse.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace sb {
namespace {

// Process-wide because a signal handler gets nothing but the signal's number.
int g_signal_pipe[2] = {-1, -1};

void on_termination_signal(int signal_number) {
  const int saved = errno;
  const char byte = static_cast<char>(signal_number);
  // A full pipe already holds a wake-up: nothing is lost.
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

[[noreturn]] void end_after_lost_display() {
  static const char kMessage[] =
      "qinglan_soundboard: the connection to the display was lost; ending\n";
  std::fflush(nullptr);
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  std::_Exit(kLostDisplayExitStatus);
}

// Xlib calls this instead of its own handler (which exit()s); it must not
// return.
int on_xlib_io_error(Display*) { end_after_lost_display(); }

}  // namespace

void close_on_termination_signals(std::function<void()> close) {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char bytes[16];
    while (::read(g_signal_pipe[0], bytes, sizeof bytes) > 0) {}
    close();
  });
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(s, &action, nullptr);
}

void end_on_lost_display() {
  XSetIOErrorHandler(on_xlib_io_error);
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (x11 == nullptr || dispatcher == nullptr) return;
  // Each pass of the loop wakes the dispatcher before the toolkit reads its
  // X events and, finding the connection broken, calls exit() itself.
  xcb_connection_t* connection = x11->connection();
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [connection] {
    if (xcb_connection_has_error(connection) != 0) end_after_lost_display();
  });
}

}  // namespace sb
