// The main window at rest draws nothing: the chart is drawn on Resize and after each Compute,
// and a repaint only shows the drawn image, so no repaint can set off another one.
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/support/paint_counter.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {

class FrmBioPaintTest : public QObject {
  Q_OBJECT

 private slots:
  void idleChartIsNotRepainted();
};

void FrmBioPaintTest::idleChartIsNotRepainted() {
  WindowFixture fixture;
  FrmBio window(fixture.services);
  window.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(100);
  PaintCounter chartPaints;
  window.findChild<PictureBox*>(QStringLiteral("Picture1"))->installEventFilter(&chartPaints);
  QTest::qWait(300);
  QCOMPARE(chartPaints.paints, 0);
}

}  // namespace bio

BIO_QTEST(bio::FrmBioPaintTest)

#include "frm_bio_paint_test.moc"
