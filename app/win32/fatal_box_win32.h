// The fatal-error box on Win32: MessageBoxW with the stop icon and one OK
// button, titled "错误", owned by no window. A message box runs its own
// message loop, so show() works on any thread, the UI thread's or a hotkey
// thread's, and needs no hand-over. Dismissing it ends the process with exit
// code -1 (0xFFFFFFFF).
#pragma once

#include "app/fatal_error.h"

namespace sb {

class Win32FatalBox final : public FatalBox {
 public:
  void show(const std::string& text) override;
};

}  // namespace sb
