#include "app/qt/fatal_box_qt.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace sb {
namespace {

bool on_ui_thread() {
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

[[noreturn]] void show_box_on_ui_thread(const QString& text) {
  auto* box = new QMessageBox(
      QMessageBox::Critical,
      QString::fromUtf8(kFatalErrorTitle.data(), static_cast<qsizetype>(kFatalErrorTitle.size())),
      text, QMessageBox::Ok, nullptr);
  box->setWindowModality(Qt::ApplicationModal);
  // The box may run inside another local event loop; ending from its own
  // signal does not depend on that loop returning.
  QObject::connect(box, &QMessageBox::finished, [] { end_process_after_fatal_error(); });
  box->exec();
  end_process_after_fatal_error();
}

// A worker's hand-over: the UI thread says when it has taken the box.
struct HandOver {
  std::mutex mutex;
  std::condition_variable taken_cv;
  bool taken = false;
};

}  // namespace

void QtFatalBox::show(const std::string& text) {
  const QString qtext = QString::fromStdString(text);
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (on_ui_thread()) show_box_on_ui_thread(qtext);

  auto hand_over = std::make_shared<HandOver>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [hand_over, qtext] {
        {
          std::lock_guard lock(hand_over->mutex);
          hand_over->taken = true;
        }
        hand_over->taken_cv.notify_all();
        show_box_on_ui_thread(qtext);
      },
      Qt::QueuedConnection);
  std::unique_lock lock(hand_over->mutex);
  if (!hand_over->taken_cv.wait_for(lock, std::chrono::seconds(5),
                                    [&] { return hand_over->taken; })) {
    return;  // the UI thread is stuck: end without the box
  }
  lock.unlock();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void QtFatalBox::wait_for_end() {
  if (on_ui_thread()) {
    // Keep the UI thread serving events, so that a box handed over by a
    // worker (or already open) can be seen and dismissed.
    for (;;) QEventLoop().exec();
  }
  FatalBox::wait_for_end();
}

}  // namespace sb
