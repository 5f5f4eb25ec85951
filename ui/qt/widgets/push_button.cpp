/*
 * Paints a push button in two layers: the style draws the bevel alone, then the caption and the
 * focus frame go on top, placed by rectangles the same style gives for the same option.
 */
#include "ui/qt/widgets/push_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace sb {

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Qt turns autoDefault on for a button inside a dialog, where Enter would then press it.
  setAutoDefault(false);
  setDefault(false);
  setFocusPolicy(Qt::StrongFocus);
}

void PushButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  // The caption ourselves: centred, wrapped when too long, no mnemonic.
  QRect text_rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  if (isDown()) {
    text_rect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  }
  // drawText uses the painter's pen, so the greyed colour of a disabled button has to be picked
  // here.
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(text_rect, Qt::AlignCenter | Qt::TextWordWrap, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace sb
