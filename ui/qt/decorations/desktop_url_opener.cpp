#include "ui/qt/decorations/desktop_url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace sb {

void DesktopUrlOpener::open_url(const std::string& address) {
  // The result is not looked at: a missing handler simply opens nothing.
  (void)QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::TolerantMode));
}

}  // namespace sb
