// The shared palettes and icons of forms/shared_palettes_and_icons.h: copies of the same colours
// share one palette, an icon is made once, and neither outlives the application object: a program
// that makes a new QApplication after the last one gets fresh ones. A program of its own, since it
// makes its own application objects.
#include "forms/shared_palettes_and_icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

namespace bio {
namespace {

int iconsMade = 0;

QIcon MakeIcon() {
  ++iconsMade;
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::darkGreen);
  return QIcon(pixmap);
}

struct Shared {
  qint64 palette;
  qint64 icon;
};

// Within one application object: what is shared, and that copies find it.
Shared SharedWithinOneApplication() {
  int argc = 1;
  char name[] = "shared_palettes_and_icons_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const QPalette colours = QApplication::palette();
  const qint64 palette = SharedButtonPalette(colours).cacheKey();
  EXPECT_EQ(SharedButtonPalette(QPalette(colours)).cacheKey(), palette);
  QPalette other = colours;
  other.setColor(QPalette::Button, Qt::yellow);
  EXPECT_NE(SharedButtonPalette(other).cacheKey(), palette);

  const int made = iconsMade;
  const qint64 icon = SharedIcon("test", MakeIcon).cacheKey();
  EXPECT_EQ(SharedIcon("test", MakeIcon).cacheKey(), icon);
  EXPECT_EQ(iconsMade, made + 1);
  return {palette, icon};
}

TEST(PixmapCacheTest, SharedPicturesLiveAsLongAsTheApplication) {
  const Shared first = SharedWithinOneApplication();
  const Shared second = SharedWithinOneApplication();
  EXPECT_NE(second.palette, first.palette);
  EXPECT_NE(second.icon, first.icon);
  EXPECT_EQ(iconsMade, 2);
}

}  // namespace
}  // namespace bio
