#include "platform/icons.h"

#include <QPixmap>

namespace bio {
namespace {
#include "platform/bio_icon.xpm"
#include "platform/calendar_icon.xpm"

// Pixel art stays sharp only when each pixel becomes a square of whole pixels. Desktops that show
// a window's icon larger than 32 pixels (task switchers, docks, a screen scaled to 200 %) take
// one of these sizes rather than smoothing the 32 x 32 one into a blur.
constexpr int kScaleFactors[] = {1, 2, 4};

QIcon PixelArtIcon(const char* const xpm[]) {
  const QPixmap source(xpm);
  QIcon icon;
  for (const int factor : kScaleFactors) {
    icon.addPixmap(
        source.scaled(source.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  return icon;
}

}  // namespace

// Each icon is made once per program run and shared by every window that shows it. Qt caches
// the pixmaps it derives from an icon (for X11, one per size of the window's icon) under keys
// made of the identity of the icon's own pixmaps, so every new copy of the same picture would
// fill QPixmapCache with keys no one asks for again, and Qt 6.4 keeps such a key for good even
// once the cache has evicted its pixmap.
QIcon ProgramIcon() {
  static const QIcon icon = PixelArtIcon(bio_icon_xpm);
  return icon;
}

QIcon CalendarIcon() {
  static const QIcon icon = PixelArtIcon(calendar_icon_xpm);
  return icon;
}

}  // namespace bio
