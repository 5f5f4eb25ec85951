/*
 * Leaves painting to QLabel unless word wrap is on and a positive pitch is set; then it draws the
 * text itself through draw_wrapped_text().
 */
#include "ui/qt/widgets/label.h"

#include <QPainter>

#include "ui/qt/widgets/wrapped_text.h"

namespace sb {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setAutoFillBackground(true);
  setMargin(0);
  setIndent(0);
}

void Label::set_line_pitch(int pitch) {
  pitch_ = pitch;
  update();
}

void Label::paintEvent(QPaintEvent* event) {
  if (!wordWrap() || pitch_ <= 0) {
    QLabel::paintEvent(event);
    return;
  }
  // The background is already filled (autoFillBackground).
  QPainter painter(this);
  // QLabel's painting is bypassed here, so the text colour has to be taken from the palette.
  painter.setPen(palette().color(QPalette::WindowText));
  draw_wrapped_text(painter, contentsRect(), font(), text(), pitch_);
}

}  // namespace sb
