// Addresses handed to the shell: ShellExecuteW with the verb "open", the
// address exactly as given as the file, no parameters, no working folder, a
// normally shown window. Never through a command interpreter. The result is
// not looked at. UI thread (COM initialised there).
#pragma once

#include "ui/decorations/links.h"

namespace sb {

class ShellUrlOpener final : public UrlOpener {
 public:
  void open_url(const std::string& address) override;
};

}  // namespace sb
