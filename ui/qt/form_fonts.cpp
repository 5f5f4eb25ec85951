/*
 * Turns the form's font requests into Qt fonts and line distances. A requested face name goes into
 * the QFont unchanged, and the substitutes registered beforehand let Qt find another face where
 * that one is absent.
 */
#include "ui/qt/form_fonts.h"

#include <QApplication>
#include <QStringList>
#include <cstdlib>

namespace sb {

namespace {
// The Windows face first (where it is installed), then CJK faces that Debian
// ships, the light one first.
const QStringList kSansCjk = {QStringLiteral("WenQuanYi Micro Hei"),
                              QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("Droid Sans Fallback")};
}  // namespace

void install_font_substitutes() {
  // The initialiser of a local static runs once, so later calls return at once.
  static const bool once = [] {
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               QStringList{QStringLiteral("SimSun")} + kSansCjk);
    QFont::insertSubstitutions(
        QStringLiteral("楷体"),
        QStringList{QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN")} + kSansCjk);
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               QStringList{QStringLiteral("Microsoft YaHei")} + kSansCjk);
    return true;
  }();
  (void)once;
}

QFont default_gui_font() {
  QFont font = QApplication::font();
  font.setPixelSize(12);
  font.setBold(false);
  return font;
}

QFont form_font(const FontSpec& spec, const QFont& fallback) {
  // Height 0 means no request at all: face and bold are then ignored too.
  if (spec.height == 0) return fallback;
  QFont font = fallback;
  if (spec.face != nullptr) font.setFamily(QString::fromUtf8(spec.face));
  font.setPixelSize(std::abs(spec.height));
  font.setBold(spec.bold);
  return font;
}

int form_line_pitch(const FontSpec& spec) {
  // The 12 matches the pixel size in default_gui_font(); change both together.
  const int height = spec.height == 0 ? 12 : std::abs(spec.height);
  if (spec.face != nullptr && QString::fromUtf8(spec.face) == QStringLiteral("微软雅黑")) {
    // Adding 6 rounds up: 14 gives 146 / 7 = 20, and 12 gives 126 / 7 = 18.
    return (height * 10 + 6) / 7;
  }
  return height;
}

}  // namespace sb
