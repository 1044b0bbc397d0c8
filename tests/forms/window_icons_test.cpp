// The windows' icons at the sizes a desktop asks for: every larger size is the 32 x 32 pixel art
// with each pixel a sharp square, never a smoothed blur.
#include <QApplication>
#include <QImage>
#include <QTest>

#include "forms/icons.h"
#include "tests/support/test_main.h"

namespace bio {

class WindowIconsTest : public QObject {
  Q_OBJECT

 private slots:
  void largerSizesArePixelsScaledWhole_data();
  void largerSizesArePixelsScaledWhole();
};

void WindowIconsTest::largerSizesArePixelsScaledWhole_data() {
  QTest::addColumn<QIcon>("icon");
  QTest::addColumn<int>("factor");
  for (const auto& [name, icon] :
       {std::pair{"program", ProgramIcon()}, std::pair{"calendar", CalendarIcon()}}) {
    for (const int factor : {2, 4}) {
      QTest::addRow("%s, %d x %d", name, 32 * factor, 32 * factor) << icon << factor;
    }
  }
}

void WindowIconsTest::largerSizesArePixelsScaledWhole() {
  QFETCH(QIcon, icon);
  QFETCH(int, factor);
  const QSize size(32 * factor, 32 * factor);
  QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
  QVERIFY(icon.availableSizes().contains(size));
  const QImage source = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage large = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  QCOMPARE(large.size(), size);
  int differing = 0;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      differing += large.pixel(x, y) != source.pixel(x / factor, y / factor);
    }
  }
  QCOMPARE(differing, 0);
}

}  // namespace bio

BIO_QTEST(bio::WindowIconsTest)

#include "window_icons_test.moc"
