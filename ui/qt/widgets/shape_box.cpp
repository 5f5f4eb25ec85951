#include "ui/qt/widgets/shape_box.h"

#include <QPainter>

namespace sb {

ShapeBox::ShapeBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ShapeBox::set_fill(const QColor& colour) {
  fill_ = colour;
  update();
}

void ShapeBox::set_outline(const QColor& colour, int width) {
  outline_ = colour;
  outline_width_ = width < 0 ? 0 : width;
  update();
}

void ShapeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(painter);
}

void ShapeBox::draw(QPainter& painter) const {
  painter.fillRect(rect(), fill_);
  // The outline lies inside the edge, as a pen of that width would: ring i
  // is the edge of the rectangle inset by i. A ring is filled as four strips,
  // the same pixels as a one-pixel pen's rectangle and far cheaper to paint
  // (the banner inside 外形框1 repaints it several times a second).
  const int w = width();
  const int h = height();
  for (int i = 0; i < outline_width_; ++i) {
    const int ring_w = w - 2 * i;
    const int ring_h = h - 2 * i;
    if (ring_w < 3 || ring_h < 3) {
      painter.setPen(outline_);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
      continue;
    }
    painter.fillRect(i, i, ring_w, 1, outline_);
    painter.fillRect(i, h - 1 - i, ring_w, 1, outline_);
    painter.fillRect(i, i + 1, 1, ring_h - 2, outline_);
    painter.fillRect(w - 1 - i, i + 1, 1, ring_h - 2, outline_);
  }
}

}  // namespace sb

namespace sb {

QRegion ShapeBox::outline_region() const {
  const int inset = outline_width_;
  return QRegion(rect()) - QRegion(rect().adjusted(inset, inset, -inset, -inset));
}

}  // namespace sb
