// The icon sizes made at build time: each holds the 32 x 32 original blown up by a whole factor
// without any blending, centred, with a transparent rest, so the pixel art stays sharp.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <ostream>
#include <string>

namespace {

struct IconSize {
  int size;
  int factor;  // source pixels become factor x factor squares
  int margin;  // transparent border on each side
};

void PrintTo(const IconSize& iconSize, std::ostream* out) {
  *out << iconSize.size << " px";
}

class IconsTest : public testing::TestWithParam<IconSize> {};

TEST_P(IconsTest, IsTheOriginalScaledPixelByPixel) {
  const IconSize expected = GetParam();
  const QImage source = QImage(QStringLiteral(BIO_ICON_SOURCE), "XPM");
  ASSERT_FALSE(source.isNull());
  ASSERT_EQ(source.size(), QSize(32, 32));
  const QString path =
      QStringLiteral(BIO_ICON_DIR "/%1x%1/apps/" BIO_APP_ID ".png").arg(expected.size);
  const QImage icon = QImage(path, "PNG");
  ASSERT_FALSE(icon.isNull()) << path.toStdString();
  ASSERT_EQ(icon.size(), QSize(expected.size, expected.size));

  const int inner = 32 * expected.factor;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const int u = x - expected.margin;
      const int v = y - expected.margin;
      const QRgb actual = icon.pixel(x, y);
      if (u < 0 || v < 0 || u >= inner || v >= inner) {
        ASSERT_EQ(qAlpha(actual), 0) << "border pixel " << x << "," << y;
      } else {
        const QRgb original = source.pixel(u / expected.factor, v / expected.factor);
        ASSERT_EQ(actual, original) << "pixel " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconsTest,
                         testing::Values(IconSize{32, 1, 0}, IconSize{48, 1, 8}, IconSize{64, 2, 0},
                                         IconSize{128, 4, 0}, IconSize{256, 8, 0}),
                         [](const testing::TestParamInfo<IconSize>& info) {
                           return "Size" + std::to_string(info.param.size);
                         });

}  // namespace
