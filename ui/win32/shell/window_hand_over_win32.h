// Hands work to the UI thread through the main window's message queue
// (PostMessage); runs it at once when called on the UI thread.
#pragma once

#include "ui/shell/ui_hand_over.h"
#include "ui/win32/main_window.h"

namespace sb {

class WindowHandOver final : public UiHandOver {
 public:
  explicit WindowHandOver(MainWindow& window) : window_(window) {}
  void run(std::function<void()> work) override { window_.post(std::move(work)); }

 private:
  MainWindow& window_;
};

}  // namespace sb
