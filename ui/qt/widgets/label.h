// Label: opaque static text (a QLabel) filling its rectangle with its
// background colour. Plain text, no mnemonic. When word wrap is on, lines
// are set a fixed pitch apart (see wrapped_text.h).
#pragma once

#include <QLabel>

namespace sb {

class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(const QString& text, QWidget* parent = nullptr);

  // Distance between wrapped lines in pixels; 0: the font's own.
  void set_line_pitch(int pitch);
  int line_pitch() const { return pitch_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int pitch_ = 0;
};

}  // namespace sb
