/*
 * Shows an icon in the system tray and turns Qt's activation reasons into the integer event codes
 * the callback takes. TrayIcon::set decodes the ICO bytes before it touches the tray; the
 * QSystemTrayIcon is made for the first good icon and reused until remove deletes it, so a null
 * icon_ means there is nothing in the tray.
 */
#include "ui/shell/tray_icon.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include "ui/shell/shell.h"

namespace sb {

QIcon icon_from_ico_bytes(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return {};
  // Wraps the caller's bytes without copying, so they must stay in place until fromData below has
  // decoded them.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
  const QImage image = QImage::fromData(data, "ICO");
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

int tray_event_kind(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::MiddleClick:
      return kTrayLeftRelease;
    case QSystemTrayIcon::DoubleClick:
      return kTrayDoubleClick;
    case QSystemTrayIcon::Context:
      return kTrayContext;
    case QSystemTrayIcon::Unknown:
      break;
  }
  // An unknown reason becomes 0, and the callback still receives it.
  return 0;
}

TrayIcon::TrayIcon(std::function<void(int)> on_event, QObject* parent)
    : QObject(parent), on_event_(std::move(on_event)) {}

void TrayIcon::set(std::span<const unsigned char> ico_bytes, const QString& tooltip) {
  const QIcon icon = icon_from_ico_bytes(ico_bytes);
  if (icon.isNull()) {
    // Empty or undecodable bytes take the icon away, so a stale one does not stay.
    remove();
    return;
  }
  if (icon_ == nullptr) {
    icon_ = new QSystemTrayIcon(this);
    // No context menu is set, so a right click only raises the event.
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (on_event_) on_event_(tray_event_kind(reason));
            });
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

bool TrayIcon::shown() const { return icon_ != nullptr && icon_->isVisible(); }

}  // namespace sb
