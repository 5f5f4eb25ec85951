// Drawing wrapped text at a fixed line pitch: the form's line spacing comes
// from its Windows faces, which our fallback faces do not share.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace sb {

// Draws `text` (lines broken at '\n', "\r\n" accepted) wrapped at words
// into `rect` from its top, one line every `pitch` pixels, each line centred
// in its pitch. A pitch of 0 or less uses the font's own line height.
void draw_wrapped_text(QPainter& painter, const QRect& rect, const QFont& font,
                       const QString& text, int pitch);

}  // namespace sb
