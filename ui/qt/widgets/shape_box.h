// ShapeBox: fills its rectangle with its fill colour, then draws a
// rectangle outline of the given colour and width along its edge (no inner
// fill). Its children are clipped to it, as every Qt child is.
#pragma once

#include <QColor>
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_{Qt::white};
  QColor outline_{Qt::black};
  int outline_width_ = 1;
};

}  // namespace sb
