// The fatal-error box on Qt: a modal critical message box titled "错误" with
// one OK button, owned by no window.
//
// show() may be called on any thread. On the UI thread it shows the box at
// once. On another thread it hands the box to the UI thread and waits; if
// the UI thread does not take it within a few seconds (it may be blocked on
// something this very thread holds), the process ends without the box: the
// text is on stderr already. Dismissing the box ends the process with the
// fatal status wherever the event loop that ran it was nested.
#pragma once

#include "app/fatal_error.h"

namespace sb {

class QtFatalBox final : public FatalBox {
 public:
  void show(const std::string& text) override;
  [[noreturn]] void wait_for_end() override;
};

}  // namespace sb
