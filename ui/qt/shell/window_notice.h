// A line under the window's controls for what the user must know about the
// board itself, such as where its hotkeys work. Takes no room while empty;
// shown, the window grows by its height.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace sb {

// Thread rules: UI thread only.
class WindowNotice {
 public:
  static constexpr const char* kObjectName = "windowNotice";

  // `window` is the main window at its form size.
  explicit WindowNotice(QWidget& window);

  // An empty line hides the notice. `details` becomes its tooltip.
  void show(const QString& line, const QString& details);

  QLabel& label() { return *label_; }

 private:
  QWidget& window_;
  QLabel* label_;  // owned by the window
  int form_height_;
};

}  // namespace sb
