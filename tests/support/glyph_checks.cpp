#include "tests/support/glyph_checks.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace bio {
namespace {

// Draws one glyph of `run` alone and looks for ink.
bool HasInk(const QGlyphRun& run, qsizetype index) {
  const QRawFont rawFont = run.rawFont();
  const quint32 glyph = run.glyphIndexes()[index];
  const QRectF bounds = rawFont.boundingRect(glyph);
  QImage image((bounds.size() + QSizeF(4, 4)).toSize().expandedTo(QSize(1, 1)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QGlyphRun single;
    single.setRawFont(rawFont);
    single.setGlyphIndexes({glyph});
    single.setPositions({QPointF(2, 2) - bounds.topLeft()});
    painter.drawGlyphRun(QPointF(0, 0), single);
  }
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Each character is laid out alone, as the font would draw it anywhere in the text.
QString UndrawnCharacters(const QString& text, const QFont& font) {
  QString undrawn;
  for (const uint code : text.toUcs4()) {
    const char32_t ucs4 = code;
    const QString character = QString::fromUcs4(&ucs4, 1);
    if (character.trimmed().isEmpty()) {
      continue;
    }
    QTextLayout layout(character, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool box = false;
    bool ink = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      const QList<quint32> glyphs = run.glyphIndexes();
      for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 is every face's missing-glyph box.
        box = box || glyphs[i] == 0;
        ink = ink || HasInk(run, i);
      }
    }
    if (box || !ink) {
      undrawn += character;
    }
  }
  return undrawn;
}

}  // namespace bio
