/*
 * Draws push button panels and non-editable combo boxes itself and passes everything else on to
 * Fusion. Both drawings share draw_face for the gradient and frame, and pick their look from the
 * state flags in the style option. Each saves the painter and restores it, so that pen, brush and
 * antialiasing do not leak into what is drawn next.
 */
#include "ui/qt/xp_style.h"

#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace sb {

namespace {

// Silver scheme colours.
const QColor kButtonFrame(118, 116, 151);
const QColor kFaceTop(255, 255, 255);
const QColor kFaceBottom(214, 213, 225);
const QColor kPressedTop(204, 203, 216);
const QColor kPressedBottom(246, 246, 250);
const QColor kHoverEdge(255, 190, 70);
const QColor kFocusEdge(150, 170, 220);
const QColor kArrow(77, 97, 133);

// A pressed face turns the gradient round: the darker end, 204,203,216, moves to the top, which
// makes the button look sunk.
void draw_face(QPainter* painter, const QRectF& r, bool pressed, qreal radius) {
  QLinearGradient face(r.topLeft(), r.bottomLeft());
  face.setColorAt(0.0, pressed ? kPressedTop : kFaceTop);
  face.setColorAt(1.0, pressed ? kPressedBottom : kFaceBottom);
  painter->setBrush(face);
  painter->setPen(QPen(kButtonFrame, 1));
  painter->drawRoundedRect(r, radius, radius);
}

}  // namespace

// The proxy takes ownership of the base style.
XpStyle::XpStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void XpStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget)) {
    // Without this attribute Qt does not repaint the widget when the mouse enters or leaves, and
    // the hover edge would not follow it.
    widget->setAttribute(Qt::WA_Hover, true);
  }
}

void XpStyle::unpolish(QWidget* widget) { QProxyStyle::unpolish(widget); }

void XpStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  if (element == PE_PanelButtonCommand || element == PE_PanelButtonBevel) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in on each side centres the 1-pixel pen on whole pixels: a width of 80 from 0
    // becomes 0.5 to 79.5, so the straight sides fill columns 0 and 79 without blur.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // State_On makes a checked button look pressed as well.
    const bool pressed = option->state & (State_Sunken | State_On);
    draw_face(painter, r, pressed, 3.0);
    if (!pressed && (option->state & (State_MouseOver | State_HasFocus))) {
      // XP marks the hovered or focused button with a coloured inner edge.
      painter->setBrush(Qt::NoBrush);
      // Hover wins when the button is both hovered and focused.
      painter->setPen(QPen(option->state & State_MouseOver ? kHoverEdge : kFocusEdge, 1.5));
      painter->drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2.0, 2.0);
    }
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void XpStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                 QPainter* painter, const QWidget* widget) const {
  const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
  if (control != CC_ComboBox || combo == nullptr || combo->editable) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  const QRect r = option->rect;
  // The field: white (or the list's own base), a 1-pixel frame.
  painter->fillRect(r, option->palette.color(QPalette::Button));
  painter->setPen(kListFrame);
  painter->setBrush(Qt::NoBrush);
  // A 1-pixel pen covers one pixel more than the rectangle's width and height, hence the 1 taken
  // off. Drawn before antialiasing goes on, so the frame stays sharp.
  painter->drawRect(r.adjusted(0, 0, -1, -1));
  // The drop-down button at the right, a gradient face with an arrow.
  const QRect arrow_rect = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
  const QRectF button = QRectF(arrow_rect).adjusted(1.5, 1.5, -1.5, -1.5);
  painter->setRenderHint(QPainter::Antialiasing, true);
  // Both are needed: the arrow must be the active part and the control sunken.
  const bool pressed =
      (combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken);
  draw_face(painter, button, pressed, 2.0);
  const QPointF c = button.center();
  QPainterPath arrow;
  arrow.moveTo(c.x() - 3.5, c.y() - 1.5);
  arrow.lineTo(c.x() + 3.5, c.y() - 1.5);
  arrow.lineTo(c.x(), c.y() + 2.5);
  arrow.closeSubpath();
  painter->setPen(Qt::NoPen);
  painter->setBrush(kArrow);
  painter->drawPath(arrow);
  painter->restore();
}

}  // namespace sb
