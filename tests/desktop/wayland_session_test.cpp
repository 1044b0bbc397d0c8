// A session on Wayland: the windows on Qt's Wayland platform inside a real compositor (weston's
// headless backend, started by wayland_session.sh). The window appears, a typed birth date is
// computed and charted, the calendar and the information window open, "Beenden" saves, and
// nothing on the way prints a warning (a window cannot place itself on Wayland; the program
// leaves that to the compositor without complaint).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "model/date_text.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

QStringList warnings;

void CollectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) {
    warnings.append(QStringLiteral("%1: %2").arg(context.category, text));
  }
}

// Pixels of `color` inside `area` of `image`.
int CountPixels(const QImage& image, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      count += image.pixelColor(x, y) == color ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

class WaylandSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void typeComputeChartAndSave();
};

void WaylandSessionTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
  qInstallMessageHandler(CollectWarnings);
}

void WaylandSessionTest::typeComputeChartAndSave() {
  WindowFixture fixture;
  auto window = std::make_unique<FrmBio>(fixture.services);
  window->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));

  auto* text1 = window->findChild<TextBox*>(QStringLiteral("Text1"));
  text1->selectAll();
  QTest::keyClicks(text1, QStringLiteral("24.03.1975"));
  QCOMPARE(window->windowTitle(), QStringLiteral("Biorhythmus für Geburtsdatum: 24.03.1975"));
  const int days = DayNumberFromParts(2026, 12, 13) - DayNumberFromParts(1975, 3, 24);
  QVERIFY2(window->findChild<Label*>(QStringLiteral("Label4"))
               ->Caption()
               .contains(QString::number(days)),
           qPrintable(window->findChild<Label*>(QStringLiteral("Label4"))->Caption()));

  // The chart as the window draws itself: black with the three curves of the dark scheme.
  auto* picture = window->findChild<PictureBox*>(QStringLiteral("Picture1"));
  const QImage image = window->grab().toImage();
  const QRect area(picture->pos() + QPoint(2, 2), picture->size() - QSize(4, 4));
  QVERIFY(CountPixels(image, area, Qt::black) > area.width() * area.height() / 2);
  for (const QColor curve : {QColor(0, 0, 255), QColor(0, 255, 0), QColor(0, 255, 255)}) {
    QVERIFY2(CountPixels(image, area, curve) > 50, qPrintable(curve.name()));
  }

  // The calendar and the information window open where the compositor puts them.
  for (const char* button : {"Command11", "Command5"}) {
    QTest::mouseClick(window->findChild<Button*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != window.get() && other->isVisible()) {
      QVERIFY(QTest::qWaitForWindowExposed(other));
    }
  }
  QCOMPARE(QApplication::topLevelWidgets().size() >= 3, true);

  QTest::mouseClick(window->findChild<Button*>(QStringLiteral("Command2")), Qt::LeftButton);
  QVERIFY(!window->isVisible());
  QFile file(QStringLiteral("Bio.ini"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("24.03.1975\r\n"));
  QVERIFY2(fixture.services.messages.isEmpty(),
           qPrintable(fixture.services.MessageTexts().join('\n')));
  QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

}  // namespace bio

BIO_QTEST(bio::WaylandSessionTest)

#include "wayland_session_test.moc"
