// The main window's notification-area icon.
//
// Set once during window creation from the icon file's bytes with the
// tooltip; every click kind on it is passed on as a tray event kind (see
// shell.h) and no menu ever opens. Removed when the window goes.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <span>
#include <vector>

namespace sb {

// The icon in a Windows icon file; a null icon when the bytes hold none.
QIcon icon_from_ico_bytes(std::span<const unsigned char> bytes);

// The tray events one Qt activation stands for. A middle click and an
// unknown reason are none of the three kinds and stand for nothing. Qt folds
// a left double-click's second release into the double-click, so that one
// stands for the double-click and the release after it.
std::vector<int> tray_event_kinds(QSystemTrayIcon::ActivationReason reason);

// UI thread only.
class TrayIcon final : public QObject {
 public:
  explicit TrayIcon(std::function<void(int kind)> on_event, QObject* parent = nullptr);

  // The first call adds the icon with the tooltip, a later one replaces
  // both. Bytes that hold no icon add nothing (and remove a shown icon).
  void set(std::span<const unsigned char> ico_bytes, const QString& tooltip);
  // Takes the icon out of the notification area.
  void remove();
  bool shown() const;

 protected:
  // Qt reports a quick second right click on the icon as a double-click
  // without any activation; it is a right click all the same.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void deliver(QSystemTrayIcon::ActivationReason reason);

  std::function<void(int)> on_event_;
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace sb
