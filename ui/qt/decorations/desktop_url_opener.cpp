#include "ui/qt/decorations/desktop_url_opener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sb {

void DesktopUrlOpener::open_url(const std::string& address) {
  // The result is not looked at: a missing opener simply opens nothing.
  (void)QProcess::startDetached(QString::fromStdString(program_),
                                QStringList{QString::fromStdString(address)});
}

}  // namespace sb
