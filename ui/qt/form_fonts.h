// Fonts of the form. The faces it names (宋体, 楷体, 微软雅黑) are Windows
// faces; each is mapped to an installed CJK face. Heights are logical units
// of a font request, i.e. pixels: -12 is a 12-pixel font. UI thread only.
#pragma once

#include <QFont>

#include "ui/form_table.h"

namespace sb {

// Registers the substitutes of the form's faces once per process.
void install_font_substitutes();
// The window's default GUI font: the system's default face at 12 pixels.
QFont default_gui_font();
// The font a row asks for; `fallback` when it asks for none.
QFont form_font(const FontSpec& spec, const QFont& fallback);
// Distance between wrapped lines for a row's font, as the form's Windows
// faces set them: 微软雅黑 10/7 of its height (20 pixels at 14), the others
// (宋体 and the default face) their height itself.
int form_line_pitch(const FontSpec& spec);

}  // namespace sb
