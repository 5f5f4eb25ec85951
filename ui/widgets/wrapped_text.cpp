/*
 * Lays out text paragraph by paragraph with QTextLayout, moving one running top down by the pitch
 * for every line, so a positive pitch fixes the spacing whatever the font.
 */
#include "ui/widgets/wrapped_text.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace sb {

void draw_wrapped_text(QPainter& painter, const QRect& rect, const QFont& font,
                       const QString& text, int pitch) {
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (pitch <= 0) pitch = QFontMetrics(font).height();
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WordWrap);
  qreal top = 0;
  for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
    if (top >= rect.height()) break;
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(rect.width());
      line.setPosition(QPointF(0, top + (pitch - line.height()) / 2));
      top += pitch;
    }
    layout.endLayout();
    layout.draw(&painter, rect.topLeft());
  }
}

}  // namespace sb
