/*
 * Breaks text into one QTextLayout per paragraph and sets its lines on a fixed pitch. The free
 * function lays out and draws in one go, while the cache keeps the layouts until an input differs.
 * Layouts are built from a zero origin and the rectangle's corner is added only when drawing, so a
 * moved rectangle of the same size needs no new layout.
 */
#include "ui/qt/widgets/wrapped_text.h"

#include <QFontMetrics>
#include <QTextOption>

namespace sb {
namespace {

// `keep_shaping`: the layouts will be drawn again; without it Qt drops the
// shaped glyphs at endLayout() and shapes the text anew on every draw.
std::vector<std::unique_ptr<QTextLayout>> lay_out(const QSize& size, const QFont& font,
                                                  const QString& text, int pitch,
                                                  bool keep_shaping) {
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (pitch <= 0) pitch = QFontMetrics(font).height();
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WordWrap);
  qreal top = 0;
  for (const QString& paragraph : shown.split(QLatin1Char('\n'))) {
    // Tested once per paragraph: one that starts above the bottom is laid out whole, even where
    // its later lines run past the rectangle.
    if (top >= size.height()) break;
    auto layout = std::make_unique<QTextLayout>(paragraph, font);
    layout->setTextOption(option);
    layout->setCacheEnabled(keep_shaping);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(size.width());
      line.setPosition(QPointF(0, top + (pitch - line.height()) / 2));
      top += pitch;
    }
    layout->endLayout();
    layouts.push_back(std::move(layout));
  }
  return layouts;
}

}  // namespace

void draw_wrapped_text(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
                       int pitch) {
  for (const auto& layout : lay_out(rect.size(), font, text, pitch, false)) {
    layout->draw(&painter, rect.topLeft());
  }
}

void WrappedTextCache::draw(QPainter& painter, const QRect& rect, const QFont& font,
                            const QString& text, int pitch) {
  if (!valid_ || size_ != rect.size() || pitch_ != pitch || text_ != text || font_ != font) {
    layouts_ = lay_out(rect.size(), font, text, pitch, true);
    size_ = rect.size();
    font_ = font;
    text_ = text;
    pitch_ = pitch;
    valid_ = true;
  }
  for (const auto& layout : layouts_) layout->draw(&painter, rect.topLeft());
}

}  // namespace sb
