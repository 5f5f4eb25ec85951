/*
 * Runs work at once when the caller is already on the context's thread, otherwise queues it to
 * that thread's event loop and returns without waiting.
 */
#include "ui/qt/shell/qt_ui_hand_over.h"

#include <QObject>
#include <QThread>

namespace sb {

void QtUiHandOver::run(std::function<void()> work) {
  if (QThread::currentThread() == context_.thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

}  // namespace sb
