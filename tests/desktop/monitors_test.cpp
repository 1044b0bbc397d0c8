// The windows on a desktop of two monitors, the primary one on the right and not at the virtual
// desktop's corner, as with a laptop to the left of its external screen. The program runs under
// each arrangement the test's ctest entries give the offscreen platform (both at 100 %, and the
// primary one at 200 %, scaled by the platform as Wayland does or by Qt as on X11). Whatever the
// arrangement: the main window is centred on the primary monitor, the information window centred
// and the calendar at the top-left corner of the monitor the main window is on when they open,
// and each lies wholly on that monitor.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <memory>

#include "calendar/frm_kalender.h"
#include "forms/controls.h"
#include "info/frm_info.h"
#include "main_window/frm_bio.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

// The open window of type T, or nullptr.
template <class T>
T* OpenWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<T*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

// The monitor other than `screen`.
QScreen* OtherScreen(const QScreen* screen) {
  for (QScreen* other : QGuiApplication::screens()) {
    if (other != screen) {
      return other;
    }
  }
  return nullptr;
}

// Within a pixel or two of rounding twips.
constexpr int kSlack = 2;
// The frame the layout assumes (8 x 27 pixels at 96 dpi) may differ from the platform's.
constexpr int kFrameSlack = 2 * kSlack + 27;

}  // namespace

class MonitorsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void mainWindowIsCentredOnThePrimaryMonitor();
  void windowsOpenOnTheMainWindowsMonitor_data();
  void windowsOpenOnTheMainWindowsMonitor();

 private:
  static void VerifyWhollyOn(const QWidget& window, const QScreen* screen);
  static void VerifyCentredOn(const QWidget& window, const QScreen* screen);

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void MonitorsTest::initTestCase() {
  // The arrangement the ctest entry configured, as Qt sees it.
  QCOMPARE(QGuiApplication::screens().size(), 2);
  QVERIFY(QGuiApplication::primaryScreen()->geometry().topLeft() != QPoint(0, 0));
}

void MonitorsTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void MonitorsTest::cleanup() {
  window_->close();  // closes the calendar and the information window too
  window_.reset();
  fixture_.reset();
}

void MonitorsTest::VerifyWhollyOn(const QWidget& window, const QScreen* screen) {
  QCOMPARE(window.screen(), screen);
  const QRect frame = window.frameGeometry();
  QVERIFY2(screen->availableGeometry().contains(frame),
           qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 beyond its monitor")
                          .arg(window.windowTitle())
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(frame.width())
                          .arg(frame.height())));
}

// As far from the area's left edge as from its right, and from its top as from its bottom, give
// or take the difference between the frame the layout assumes and the one the platform draws.
void MonitorsTest::VerifyCentredOn(const QWidget& window, const QScreen* screen) {
  const QRect frame = window.frameGeometry();
  const QRect area = screen->availableGeometry();
  const int left = frame.left() - area.left();
  const int right = area.right() - frame.right();
  const int top = frame.top() - area.top();
  const int bottom = area.bottom() - frame.bottom();
  QVERIFY2(qAbs(left - right) <= kFrameSlack && qAbs(top - bottom) <= kFrameSlack,
           qPrintable(QStringLiteral("%1: %2 left, %3 right, %4 above, %5 below")
                          .arg(window.windowTitle())
                          .arg(left)
                          .arg(right)
                          .arg(top)
                          .arg(bottom)));
}

void MonitorsTest::mainWindowIsCentredOnThePrimaryMonitor() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  VerifyWhollyOn(*window_, primary);
  VerifyCentredOn(*window_, primary);
}

void MonitorsTest::windowsOpenOnTheMainWindowsMonitor_data() {
  QTest::addColumn<bool>("moved");
  QTest::newRow("where it opened") << false;
  QTest::newRow("after it moved to the other monitor") << true;
}

void MonitorsTest::windowsOpenOnTheMainWindowsMonitor() {
  QFETCH(bool, moved);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (moved) {
    screen = OtherScreen(screen);
    // As the user drags it: where Qt 6.8 then puts a window between monitors of different scale
    // is its own affair; what counts is the monitor the window is on.
    window_->move(screen->availableGeometry().topLeft() + QPoint(40, 30));
    QTRY_COMPARE(window_->screen(), screen);
  }
  QTest::mouseClick(window_->findChild<Button*>(QStringLiteral("Command5")), Qt::LeftButton);
  FrmInfo* info = OpenWindow<FrmInfo>();
  QVERIFY(info);
  QVERIFY(QTest::qWaitForWindowExposed(info));
  VerifyWhollyOn(*info, screen);
  VerifyCentredOn(*info, screen);

  QTest::mouseClick(window_->findChild<Button*>(QStringLiteral("Command11")), Qt::LeftButton);
  FrmKalender* calendar = OpenWindow<FrmKalender>();
  QVERIFY(calendar);
  QVERIFY(QTest::qWaitForWindowExposed(calendar));
  VerifyWhollyOn(*calendar, screen);
  const QRect area = screen->availableGeometry();
  // 10 and 15 twips from the corner: a pixel each at 96 dpi.
  const QPoint corner = calendar->frameGeometry().topLeft() - area.topLeft();
  QVERIFY2(corner.x() >= 0 && corner.x() <= kSlack && corner.y() >= 0 && corner.y() <= kSlack,
           qPrintable(QStringLiteral("%1,%2 from the corner").arg(corner.x()).arg(corner.y())));
}

}  // namespace bio

BIO_QTEST(bio::MonitorsTest)

#include "monitors_test.moc"
