// Hands work to the UI thread. Workers never touch a widget: they pass the
// whole read-then-write to the thread that owns the window.
#pragma once

#include <functional>

class QObject;

namespace sb {

class UiHandOver {
 public:
  virtual ~UiHandOver() = default;
  // Runs `work` on the UI thread: at once when called there, else queued to
  // its event loop (and dropped if that loop never runs again).
  virtual void run(std::function<void()> work) = 0;
};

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
