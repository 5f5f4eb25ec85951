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
  painter.fillRect(rect(), fill_);
  // The outline lies inside the edge, as a pen of that width would.
  for (int i = 0; i < outline_width_; ++i) {
    painter.setPen(outline_);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
  }
}

}  // namespace sb
