// Drawing on a picture box repaints the picture box alone. A window whose Paint draws its chart
// (as the main window's does) must not be painted again by that drawing, or the two would paint
// each other without end and keep the program busy while it sits idle.
#include <QApplication>
#include <QTest>

#include "platform/controls.h"
#include "platform/form.h"
#include "tests/bio_qtest_main.h"

namespace bio {
namespace {

// clang-format off
constexpr ControlSpec kControls[] = {
  {.name = "Picture1", .kind = ControlKind::kPicture,
   .left = 120, .top = 120, .width = 3000, .height = 1500, .backColor = Rgb{0, 0, 0}},
};
// clang-format on

// Counts its Paint events and, like the main window, draws on its picture in each.
class ChartForm : public Form {
 public:
  ChartForm() : Form({"Test", 3300, 1800}, kControls) {}

  PictureBox* Picture() const { return PictureNamed("Picture1"); }
  int paints = 0;

 protected:
  void Form_Paint() override {
    ++paints;
    Picture()->Draw([](DrawingSurface& surface) { surface.Clear(); });
  }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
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
  form.Picture()->installEventFilter(&picturePaints);
  form.paints = 0;

  form.Picture()->Draw([](DrawingSurface& surface) { surface.Clear(); });
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::processEvents();
  }
  QVERIFY(picturePaints.paints > 0);
  QCOMPARE(form.paints, 0);
}

}  // namespace bio

BIO_QTEST_MAIN(bio::PictureBoxTest)

#include "picture_box_test.moc"
