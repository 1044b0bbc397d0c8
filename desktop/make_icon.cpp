// Makes one size of the program's icon for the hicolor theme from the 32 x 32 pixel-art XPM.
// The source is scaled by the largest whole factor that fits, pixel by pixel, so every source
// pixel stays a sharp square; what is left over (8 pixels on each side at 48) stays transparent.
//
// Usage: bio_make_icon SOURCE.xpm SIZE OUTPUT.png
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE.xpm SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage source = QImage(QString::fromLocal8Bit(argv[1]), "XPM");
  if (source.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  if (source.width() != source.height()) {
    std::fprintf(stderr, "%s is not square\n", argv[1]);
    return 1;
  }
  bool isNumber = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
  const int factor = isNumber ? size / source.width() : 0;
  if (factor < 1) {
    std::fprintf(stderr, "size %s is not a whole number of at least the source's width\n", argv[2]);
    return 1;
  }

  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  const int margin = (size - factor * source.width()) / 2;
  QPainter painter(&icon);
  painter.drawImage(margin, margin,
                    source.scaled(factor * source.width(), factor * source.height(),
                                  Qt::IgnoreAspectRatio, Qt::FastTransformation));
  painter.end();
  if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
