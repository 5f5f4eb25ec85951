// UrlOpener over the desktop's opener program (xdg-open): the address goes
// to it as one argument, exactly as written, never through a shell command
// line and never through a URL parser (which would fold the chat link's
// host part to lower case). Started detached; UI thread.
#pragma once

#include <string>

#include "ui/decorations/links.h"

namespace sb {

class DesktopUrlOpener final : public UrlOpener {
 public:
  // `program` is looked up on PATH; tests put a recorder there.
  explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  void open_url(const std::string& address) override;

 private:
  std::string program_;
};

}  // namespace sb
