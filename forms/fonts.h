// The fonts the windows' tables name are those of the classic toolkit they were designed on
// ("MS Sans Serif", "Times New Roman"). This is the one place that says which installed faces
// stand for them; the package depends on the fonts that hold these faces.
#pragma once

#include <QFont>

namespace bio {

// A font as a window's table gives it: the design's font name, its size in points, its weight.
struct FontSpec {
  const char* family = nullptr;  // nullptr: kDefaultFont
  double points = 0;
  bool bold = false;
};

// The font of controls the table gives none: the classic toolkit's default.
inline constexpr FontSpec kDefaultFont{"MS Sans Serif", 8.25};

// The installed face that stands for `design`, at the design's size and weight. A name the map
// does not know is asked for as it is. It draws the program's own German texts, which each face
// covers, so no other face is searched for glyphs it lacks.
QFont ToQFont(const FontSpec& design);

// `font` for `text` from outside the program (a file's or a printer's name, the locale's decimal
// separator), which may be in any script: where `font` lacks a glyph of it, the toolkit's
// fallback faces draw that glyph. A font that has them all is returned as it is, searching none.
QFont CoveringText(QFont font, const QString& text);

}  // namespace bio
