// The UI-thread hand-over over Qt's event loop.
#pragma once

#include "ui/shell/ui_hand_over.h"

class QObject;

namespace sb {

// Over a QObject living on the UI thread (the application object). The
// context must outlive every caller; the program never destroys it.
class QtUiHandOver final : public UiHandOver {
 public:
  explicit QtUiHandOver(QObject& context) : context_(context) {}
  void run(std::function<void()> work) override;

 private:
  QObject& context_;
};

}  // namespace sb
