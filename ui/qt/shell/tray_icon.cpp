/*
 * Turns icon bytes into a notification-area icon and Qt's activations into event kinds for one
 * callback. set() creates the QSystemTrayIcon on first use and remove() destroys it, so a null
 * icon_ means nothing is in the tray. Clicks reach deliver() by two routes, the activated signal
 * and an application-wide event filter, and deliver() calls the callback once per kind, in order.
 */
#include "ui/qt/shell/tray_icon.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QImage>
#include <QPixmap>

#include "ui/shell/shell.h"

namespace sb {

QIcon icon_from_ico_bytes(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return {};
  // Wraps the bytes without copying them, so they need to last only until the decode below; the
  // image has its own pixels.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  const QImage image = QImage::fromData(data, "ICO");
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

std::vector<int> tray_event_kinds(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger: return {kTrayLeftRelease};
    case QSystemTrayIcon::DoubleClick: return {kTrayDoubleClick, kTrayLeftRelease};
    case QSystemTrayIcon::Context: return {kTrayContext};
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown: break;
  }
  return {};
}

TrayIcon::TrayIcon(std::function<void(int)> on_event, QObject* parent)
    : QObject(parent), on_event_(std::move(on_event)) {}

void TrayIcon::set(std::span<const unsigned char> ico_bytes, const QString& tooltip) {
  const QIcon icon = icon_from_ico_bytes(ico_bytes);
  if (icon.isNull()) {
    remove();
    return;
  }
  if (icon_ == nullptr) {
    icon_ = new QSystemTrayIcon(this);
    // No context menu is set, so a right click only raises the event.
    connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::deliver);
    // The filter goes on the application because the double-click is sent to a widget internal to
    // Qt, not to icon_. Installing it again after remove() and set() does not make it run twice,
    // since Qt moves an already installed filter instead of adding it again.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  icon_->setIcon(icon);
  icon_->setToolTip(tooltip);
  icon_->show();
}

void TrayIcon::remove() {
  if (icon_ == nullptr) return;
  icon_->hide();
  delete icon_;
  icon_ = nullptr;
}

void TrayIcon::deliver(QSystemTrayIcon::ActivationReason reason) {
  if (!on_event_) return;
  for (int kind : tray_event_kinds(reason)) on_event_(kind);
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  // That widget's type is private to Qt, so it can be recognised only by its class name.
  if (icon_ != nullptr && event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType() &&
      qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0) {
    // Left double-clicks are left out because they already arrive through activated; handling them
    // here would report them twice. The event itself is not consumed.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
      deliver(QSystemTrayIcon::Context);
  }
  return QObject::eventFilter(watched, event);
}

bool TrayIcon::shown() const { return icon_ != nullptr && icon_->isVisible(); }

}  // namespace sb
