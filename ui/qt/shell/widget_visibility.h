// The main window's visible state over a Qt top-level widget.
#pragma once

#include "ui/shell/window_visibility.h"

class QWidget;

namespace sb {

// Over a top-level QWidget. UI thread only.
class WidgetVisibility final : public WindowVisibility {
 public:
  explicit WidgetVisibility(QWidget& window) : window_(window) {}
  bool visible() const override;
  void set_visible(bool shown) override;
  bool minimised() const override;
  void set_minimised(bool minimised) override;

 private:
  QWidget& window_;
};

}  // namespace sb
