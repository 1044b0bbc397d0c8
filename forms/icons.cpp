#include "forms/icons.h"

#include <QPixmap>

#include "forms/shared_palettes_and_icons.h"

namespace bio {
namespace {
#include "forms/bio_icon.xpm"
#include "forms/calendar_icon.xpm"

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

QIcon ProgramIcon() {
  return SharedIcon("program", [] { return PixelArtIcon(bio_icon_xpm); });
}

QIcon CalendarIcon() {
  return SharedIcon("calendar", [] { return PixelArtIcon(calendar_icon_xpm); });
}

}  // namespace bio
