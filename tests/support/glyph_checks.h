// Whether a text is drawn whole: every character with a glyph of some face, in ink, none as the
// empty box a face draws for a glyph it lacks.
#pragma once

#include <QFont>
#include <QString>

namespace bio {

// The characters of `text` that `font` (with whatever faces it may fall back on) draws as the
// missing-glyph box or without ink; blanks are left out. Empty when it draws them all.
QString UndrawnCharacters(const QString& text, const QFont& font);

}  // namespace bio
