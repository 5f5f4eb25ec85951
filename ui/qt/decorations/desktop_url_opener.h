// UrlOpener over the desktop's URL handler (QDesktopServices::openUrl): the
// address goes to the handler registered for its scheme as one argument,
// never through a shell command line. Needs a QGuiApplication; UI thread.
#pragma once

#include "ui/decorations/links.h"

namespace sb {

class DesktopUrlOpener final : public UrlOpener {
 public:
  void open_url(const std::string& address) override;
};

}  // namespace sb
