#include "forms/fonts.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <string_view>

namespace bio {
namespace {

struct Stand {
  std::string_view design;
  bool bold;
  QFont::StyleHint hint;
  const char* faces;  // families in order of preference, separated by commas
};

// "MS Sans Serif" 8.25 pt is the text of every caption, date box and the information window's
// list, at 11 pixels on a 96-dpi screen. Liberation Sans is a text face hinted for such sizes:
// the full stops of a date stand apart from its digits, and it keeps every caption, date and
// the information window's lines whole with room to spare, where Inter's display cut put the
// full stops against the digits and filled the information list to its last pixel, and text
// faces with taller lines (Inter, Carlito, Cantarell, Roboto) or wider letters (DejaVu Sans, Go)
// do not fit the list. It is the same version on Debian 12 and 13.
// Liberation Serif shares the widths of Times New Roman; Nimbus Roman, with the same widths,
// draws the thin strokes of "<" and ">" as dark as other captions, where Liberation Serif leaves
// them grey. Its bold face stands taller and would reach below the visible rows of the
// calendar's caption, so bold keeps Liberation Serif. Nimbus Roman comes both as Type 1 and as
// OpenType (its foundry "UKWN"); FreeType opens the OpenType file in a fraction of the time, a
// cost every start paid before its first paint.
constexpr Stand kStands[] = {
    {"MS Sans Serif", false, QFont::SansSerif, "Liberation Sans"},
    {"MS Sans Serif", true, QFont::SansSerif, "Liberation Sans"},
    {"Times New Roman", false, QFont::Serif, "Nimbus Roman [UKWN],Nimbus Roman,Liberation Serif"},
    {"Times New Roman", true, QFont::Serif, "Liberation Serif"},
};

}  // namespace

QFont ToQFont(const FontSpec& design) {
  QStringList faces{QString::fromLatin1(design.family)};
  QFont::StyleHint hint = QFont::AnyStyle;
  for (const Stand& stand : kStands) {
    if (stand.design == design.family && stand.bold == design.bold) {
      faces = QString::fromLatin1(stand.faces).split(u',');
      hint = stand.hint;
    }
  }
  QFont font(faces.front());
  font.setFamilies(faces);
  font.setStyleHint(hint);
  // Searching other faces for missing glyphs made up a fifth of the start-up.
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setPointSizeF(design.points);
  font.setBold(design.bold);
  return font;
}

QFont CoveringText(QFont font, const QString& text) {
  const QFontMetrics metrics(font);
  const QList<uint> characters = text.toUcs4();
  if (std::all_of(characters.begin(), characters.end(),
                  [&](uint character) { return metrics.inFontUcs4(character); })) {
    return font;
  }
  font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::NoFontMerging));
  return font;
}

}  // namespace bio
