// TransparentLabel: text without a background. The parent shows through;
// the label draws only its text, left-aligned, ampersands as they are (no
// mnemonic). With word wrap it wraps at words from the top; without, it is
// one line centred vertically. UI thread only (workers hand moves over).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/qt/widgets/wrapped_text.h"

namespace sb {

class TransparentLabel : public QWidget {
  Q_OBJECT

 public:
  explicit TransparentLabel(QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);

  void set_word_wrap(bool on);
  bool word_wrap() const { return wrap_; }
  void set_text_colour(const QColor& colour);
  QColor text_colour() const { return colour_; }
  // Distance between wrapped lines in pixels; 0: the font's own.
  void set_line_pitch(int pitch);
  int line_pitch() const { return pitch_; }

 signals:
  // Left button pressed inside the label.
  void left_pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QColor colour_{Qt::black};
  bool wrap_ = false;
  int pitch_ = 0;
  WrappedTextCache wrapped_;
};

}  // namespace sb
