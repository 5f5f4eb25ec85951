// ShapeBox: fills its rectangle with its fill colour, then draws a
// rectangle outline of the given colour and width along its edge (no inner
// fill). Its children are clipped to it, as every Qt child is.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace sb {

class ShapeBox : public QWidget {
  Q_OBJECT

 public:
  explicit ShapeBox(QWidget* parent = nullptr);

  void set_fill(const QColor& colour);
  QColor fill() const { return fill_; }
  void set_outline(const QColor& colour, int width);
  QColor outline() const { return outline_; }
  int outline_width() const { return outline_width_; }
  // Draws the fill and the outline with `painter` in the box's own
  // coordinates, as its paint event does (a child that paints the box
  // beneath itself calls this).
  void draw(QPainter& painter) const;
  // Where the outline lies, in the box's own coordinates.
  QRegion outline_region() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_{Qt::white};
  QColor outline_{Qt::black};
  int outline_width_ = 1;
};

}  // namespace sb
