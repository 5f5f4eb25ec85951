/*
 * Draws text straight over whatever the parent has painted and reports left presses as a signal.
 * The setters store a value and schedule a repaint; paintEvent reads those values.
 */
#include "ui/widgets/transparent_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace sb {

TransparentLabel::TransparentLabel(QWidget* parent) : QWidget(parent) {
  // No background of its own: Qt paints the parent beneath first.
  setAutoFillBackground(false);
}

void TransparentLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void TransparentLabel::set_word_wrap(bool on) {
  wrap_ = on;
  update();
}

void TransparentLabel::set_text_colour(const QColor& colour) {
  colour_ = colour;
  update();
}

void TransparentLabel::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(colour_);
  QString shown = text_;
  // Works on a copy, so text_ keeps its line endings as given.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // No Qt::TextShowMnemonic: ampersands stay as they are.
  const int flags = wrap_ ? (Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
                          : (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  // In the unwrapped mode Qt turns a line break into a space and draws one line.
  painter.drawText(rect(), flags, shown);
}

void TransparentLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit left_pressed();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

}  // namespace sb
