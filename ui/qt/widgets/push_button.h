// PushButton: a standard push button whose caption is centred both ways and
// wrapped onto several lines when too long. Not a default button; takes the
// focus on Tab and click. Ampersands are shown as they are.
#pragma once

#include <QPushButton>

namespace sb {

class PushButton : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace sb
