/*
 * Paints a button whose colours follow from Qt's own down and focus flags, read afresh at each
 * paint, so no separate state has to be kept in step. state() picks the colour pair, and
 * paintEvent() then works inwards from the frame, shrinking the face when focused so that edge and
 * caption follow it.
 */
#include "ui/qt/widgets/colour_button.h"

#include <QPainter>

namespace sb {

ColourButton::ColourButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // No hover look: nothing to track.
  setAttribute(Qt::WA_Hover, false);
}

void ColourButton::set_colours(ColourPair normal, ColourPair pressed, ColourPair focused) {
  normal_ = normal;
  pressed_ = pressed;
  focused_ = focused;
  update();
}

ColourPair ColourButton::colours(State state) const {
  switch (state) {
    case State::pressed: return pressed_;
    case State::focused: return focused_;
    case State::normal: break;
  }
  return normal_;
}

ColourButton::State ColourButton::state() const {
  // Pressed is tested first because a button held down usually has the focus too.
  if (isDown()) return State::pressed;
  if (hasFocus()) return State::focused;
  return State::normal;
}

QSize ColourButton::sizeHint() const { return {72, 28}; }

void ColourButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const State now = state();
  const ColourPair pair = colours(now);
  // Kept apart from the state: a pressed button with focus takes the pressed colours but still
  // gets the black frame and the dotted rectangle.
  const bool focused = hasFocus();
  QRect r = rect();

  if (focused) {
    painter.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height. At 72 x 28 the
    // rectangle passed is 71 x 27, which puts the outline on columns 0 and 71 and rows 0 and 27.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  painter.fillRect(r, pair.fill);

  const QPalette& pal = palette();
  if (now == State::pressed) {
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    // Raised edge: outer highlight / dark shadow, inner light / shadow.
    auto edge = [&](const QRect& e, const QColor& top_left, const QColor& bottom_right) {
      painter.setPen(top_left);
      painter.drawLine(e.topLeft(), e.topRight());
      painter.drawLine(e.topLeft(), e.bottomLeft());
      // Drawn second, so the bottom-left and top-right corner pixels take the shadow colour.
      painter.setPen(bottom_right);
      painter.drawLine(e.bottomLeft(), e.bottomRight());
      painter.drawLine(e.topRight(), e.bottomRight());
    };
    edge(r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
    edge(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
  }

  QString caption = text();
  caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QRect text_rect = r;
  if (now == State::pressed) text_rect.translate(1, 1);
  painter.setPen(pair.text);
  painter.setFont(font());
  painter.drawText(text_rect, Qt::AlignCenter | Qt::TextWordWrap, caption);

  if (focused) {
    QPen dots(Qt::black);
    dots.setStyle(Qt::DotLine);
    painter.setPen(dots);
    // Measured from the full widget, not from r, so the focus frame does not shift it: at 72 x 28
    // it runs from column 3 to 68 and row 3 to 24.
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

}  // namespace sb
