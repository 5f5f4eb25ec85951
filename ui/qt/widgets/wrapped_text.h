// Drawing wrapped text at a fixed line pitch: the form's line spacing comes
// from its Windows faces, which our fallback faces do not share.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace sb {

// Draws `text` (lines broken at '\n', "\r\n" accepted) wrapped at words
// into `rect` from its top, one line every `pitch` pixels, each line centred
// in its pitch. A pitch of 0 or less uses the font's own line height.
void draw_wrapped_text(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
                       int pitch);

// The same drawing, keeping the laid-out lines from one paint to the next
// while text, font, size and pitch stay: a label that only moves (the
// banner bobs several times a second) is not shaped and broken again.
class WrappedTextCache {
 public:
  void draw(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
            int pitch);

 private:
  std::vector<std::unique_ptr<QTextLayout>> layouts_;
  bool valid_ = false;
  QSize size_;
  QFont font_;
  QString text_;
  int pitch_ = 0;
};

}  // namespace sb
