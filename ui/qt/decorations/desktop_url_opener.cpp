#include "ui/qt/decorations/desktop_url_opener.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace sb {

void DesktopUrlOpener::open_url(const std::string& address) {
  // A missing opener opens nothing, without a word in the window; stderr says so.
  if (!QProcess::startDetached(QString::fromStdString(program_),
                               QStringList{QString::fromStdString(address)}))
    std::fprintf(stderr, "links: %s could not be started for %s\n", program_.c_str(),
                 address.c_str());
}

}  // namespace sb
