#include "ui/qt/widgets/transparent_label.h"

#include <QEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>

#include "ui/qt/widgets/wrapped_text.h"

namespace sb {

TransparentLabel::TransparentLabel(QWidget* parent) : QWidget(parent) {
  // No background of its own: Qt paints the parent beneath first.
  setAutoFillBackground(false);
}

void TransparentLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  text_changed();
}

void TransparentLabel::set_word_wrap(bool on) {
  wrap_ = on;
  text_changed();
}

void TransparentLabel::set_text_colour(const QColor& colour) {
  colour_ = colour;
  text_changed();
}

void TransparentLabel::set_line_pitch(int pitch) {
  pitch_ = pitch;
  text_changed();
}

void TransparentLabel::text_changed() {
  text_layer_ = QPixmap();
  update();
}

void TransparentLabel::set_backdrop(Backdrop backdrop, QRegion fixed) {
  backdrop_ = std::move(backdrop);
  fixed_ = std::move(fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, static_cast<bool>(backdrop_));
  text_changed();
}

void TransparentLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!backdrop_) {
    draw_text(painter);
    return;
  }
  // Qt has clipped the painter to the part to paint.
  painter.save();
  painter.translate(-pos());
  backdrop_(painter);
  painter.restore();
  // A label that moves often paints a few rows at a time: its text is drawn
  // once into a layer and each paint copies the rows it needs, where drawing
  // the text would go through every glyph of both lines again.
  const qreal ratio = devicePixelRatioF();
  // The size it was drawn for is kept: at a fractional ratio the pixmap's
  // own size, rounded, does not give it back.
  if (text_layer_.isNull() || text_layer_for_ != size() ||
      text_layer_.devicePixelRatio() != ratio) {
    text_layer_for_ = size();
    text_layer_ = QPixmap((QSizeF(size()) * ratio).toSize());
    text_layer_.setDevicePixelRatio(ratio);
    text_layer_.fill(Qt::transparent);
    QPainter layer(&text_layer_);
    layer.setFont(font());
    draw_text(layer);
  }
  painter.drawPixmap(0, 0, text_layer_);
}

void TransparentLabel::draw_text(QPainter& painter) {
  if (text_.isEmpty()) return;
  painter.setPen(colour_);
  if (wrap_) {
    wrapped_.draw(painter, rect(), font(), text_, pitch_);
    return;
  }
  QString shown = text_;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // No Qt::TextShowMnemonic: ampersands stay as they are.
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TransparentLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) text_changed();
  QWidget::changeEvent(event);
}

void TransparentLabel::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!backdrop_ || fixed_.isEmpty()) return;
  // Where the fixed part is now, and where the shifted pixels carried it.
  const QPoint shift = event->pos() - event->oldPos();
  // Painted now, with the strip the move uncovered: the shifted pixels and
  // the new rows then leave for the display in one flush, instead of the
  // shift now and the paint on a later pass of the event loop.
  repaint(((fixed_ | fixed_.translated(shift)).translated(-pos())) & rect());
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
