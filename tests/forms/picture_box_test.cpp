// Drawing on a picture box repaints the picture box alone, not the window beneath it: a chart
// redraw costs one picture's paint, and nothing the window paints can set off another drawing.
#include <QApplication>
#include <QTest>

#include "forms/controls.h"
#include "forms/form.h"
#include "tests/support/paint_counter.h"
#include "tests/support/test_main.h"

namespace bio {
namespace {

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "Picture1", .kind = ControlKind::kPicture,
   .left = 120, .top = 120, .width = 3000, .height = 1500, .backColor = Rgb{0, 0, 0}},
};
// clang-format on

class ChartForm : public Form {
 public:
  ChartForm() : Form({"Test", 3300, 1800}, kControls) {}

  PictureBox* Picture() const { return Control<PictureBox>("Picture1"); }
};

}  // namespace

class PictureBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void drawingDoesNotRepaintTheWindow();
};

void PictureBoxTest::drawingDoesNotRepaintTheWindow() {
  ChartForm form;
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  PaintCounter picturePaints;
  PaintCounter formPaints;
  form.Picture()->installEventFilter(&picturePaints);
  form.installEventFilter(&formPaints);

  form.Picture()->Draw([](DrawingSurface& surface) { surface.Clear(); });
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents();
  }
  QVERIFY(picturePaints.paints > 0);
  QCOMPARE(formPaints.paints, 0);
}

}  // namespace bio

BIO_QTEST(bio::PictureBoxTest)

#include "picture_box_test.moc"
