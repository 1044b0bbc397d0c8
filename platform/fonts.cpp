#include "platform/fonts.h"

#include <QStringList>
#include <array>
#include <string_view>

namespace bio {
namespace {

struct Stand {
  std::string_view design;
  bool bold;
  QFont::StyleHint hint;
  std::array<const char*, 2> faces;  // families in order of preference; nullptr: none
};

// For the sans serif, Inter Display puts the words of the calendar's weekday header, spaced with
// blanks for the classic screen font, closest over their columns of the faces measured that keep
// every caption and line whole; Liberation Sans, metric-compatible with Arial, stands in if it is
// missing. Liberation Serif shares the widths of Times New Roman; Nimbus Roman, with the same
// widths, draws the thin strokes of "<" and ">" as dark as other captions, where Liberation Serif
// leaves them grey. Its bold face stands taller and would reach below the visible rows of the
// calendar's caption, so bold keeps Liberation Serif.
constexpr Stand kStands[] = {
    {"MS Sans Serif", false, QFont::SansSerif, {"Inter Display", "Liberation Sans"}},
    {"MS Sans Serif", true, QFont::SansSerif, {"Inter Display", "Liberation Sans"}},
    {"Times New Roman", false, QFont::Serif, {"Nimbus Roman", "Liberation Serif"}},
    {"Times New Roman", true, QFont::Serif, {"Liberation Serif"}},
};

}  // namespace

QFont ToQFont(const FontSpec& design) {
  QStringList faces{QString::fromLatin1(design.family)};
  QFont::StyleHint hint = QFont::AnyStyle;
  for (const Stand& stand : kStands) {
    if (stand.design == design.family && stand.bold == design.bold) {
      faces.clear();
      for (const char* face : stand.faces) {
        if (face) {
          faces.append(QString::fromLatin1(face));
        }
      }
      hint = stand.hint;
    }
  }
  QFont font(faces.front());
  font.setFamilies(faces);
  font.setStyleHint(hint);
  font.setPointSizeF(design.points);
  font.setBold(design.bold);
  return font;
}

}  // namespace bio
