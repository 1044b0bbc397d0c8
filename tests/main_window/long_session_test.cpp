// A long session leaves nothing behind: the calendar and the information window opened through the
// main window and closed again, round after round, with a new date typed into each date box every
// round. What such a session could pile up stays reachable, so LeakSanitizer cannot see it; this
// counts what the program holds after a few rounds to warm up (Qt's pixmap cache, the live
// widgets, the date boxes' undo history) and checks that a hundred more rounds add nothing, and
// that every window shows the one icon made for it. Run on the offscreen platform and on a real X
// server, where each window's icon is handed to the window system.
#include <QApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/support/pixmap_cache_meter.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

constexpr int kWarmUpRounds = 10;
constexpr int kRounds = 100;

struct Holdings {
  qsizetype widgets;
  bool text1Undo;
  bool text2Undo;
};

}  // namespace

class LongSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void roundsOfAWindowLeaveNothingBehind_data();
  void roundsOfAWindowLeaveNothingBehind();

 private:
  void Round(const char* button, bool closeBox);
  void TypeInto(const char* box, const QString& date);
  Holdings Held() const;

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
  QSet<qint64> iconKeys_;
  int round_ = 0;
};

void LongSessionTest::init() {
  // Each case counts from an empty cache, whatever the one before left in it.
  QPixmapCache::clear();
  fixture_ = std::make_unique<WindowFixture>();
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  iconKeys_.clear();
}

void LongSessionTest::cleanup() {
  window_.reset();
  fixture_.reset();
}

// Over the whole date the box holds, as a user selects it with Shift+Home.
void LongSessionTest::TypeInto(const char* box, const QString& date) {
  auto* text = window_->findChild<TextBox*>(QString::fromLatin1(box));
  text->setFocus();
  QTest::keyClick(text, Qt::Key_End);
  QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClicks(text, date);
  QCOMPARE(text->Text(), date);
}

// A new birth date and target date, then the window of `button` opened and closed, by its close
// box or its "ok", until it is deleted.
void LongSessionTest::Round(const char* button, bool closeBox) {
  const int round = round_++;
  TypeInto("Text1", QStringLiteral("%1.03.1975").arg(1 + round % 28, 2, 10, QLatin1Char('0')));
  // Never today, so the today button shows in every round.
  TypeInto("Text2", QStringLiteral("%1.11.2026").arg(1 + round % 30, 2, 10, QLatin1Char('0')));
  QTest::mouseClick(window_->findChild<Button*>(QString::fromLatin1(button)), Qt::LeftButton);
  QPointer<Form> opened;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<Form*>(widget);
    if (form && form != window_.get() && form->isVisible()) {
      opened = form;
    }
  }
  QVERIFY(opened);
  // Each round alike, whatever the window system's pace: closed once active, and the main window
  // active again before the next (Xvfb has no window manager to give it the focus back).
  QVERIFY(QTest::qWaitForWindowActive(opened));
  iconKeys_.insert(opened->windowIcon().cacheKey());
  if (closeBox) {
    opened->close();
  } else {
    QTest::mouseClick(opened->findChild<Button*>(QStringLiteral("Command1")), Qt::LeftButton);
  }
  QTRY_VERIFY(opened.isNull());
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

Holdings LongSessionTest::Held() const {
  return {QApplication::allWidgets().size(),
          window_->findChild<TextBox*>(QStringLiteral("Text1"))->isUndoAvailable(),
          window_->findChild<TextBox*>(QStringLiteral("Text2"))->isUndoAvailable()};
}

void LongSessionTest::roundsOfAWindowLeaveNothingBehind_data() {
  QTest::addColumn<QByteArray>("button");
  QTest::addColumn<bool>("closeBox");
  QTest::newRow("calendar, closed by its close box") << QByteArray("Command11") << true;
  QTest::newRow("information window, closed with ok") << QByteArray("Command5") << false;
}

void LongSessionTest::roundsOfAWindowLeaveNothingBehind() {
  QFETCH(QByteArray, button);
  QFETCH(bool, closeBox);
  for (int i = 0; i < kWarmUpRounds; ++i) {
    Round(button.constData(), closeBox);
  }
  // What one round puts in the pixmap cache, and what ten do, ten times over: the same keys each
  // round, so never more than one round's. Ten rounds take a few seconds, well within the time
  // after which Qt trims the cache by itself; a measurement it spoiled is left out.
  PixmapCacheMeter meter;
  meter.Start();
  Round(button.constData(), closeBox);
  const int oneRoundKiB = meter.UsedKiB();
  QVERIFY(oneRoundKiB >= 0);
  const Holdings before = Held();
  int measured = 0;
  for (int tens = 0; tens < kRounds / 10 && !QTest::currentTestFailed(); ++tens) {
    meter.Start();
    for (int i = 0; i < 10; ++i) {
      Round(button.constData(), closeBox);
    }
    const int tenRoundsKiB = meter.UsedKiB();
    if (tenRoundsKiB < 0) {
      continue;
    }
    ++measured;
    QVERIFY2(tenRoundsKiB <= oneRoundKiB,
             qPrintable(QStringLiteral("pixmap cache: %1 KiB after ten rounds, %2 KiB after one")
                            .arg(tenRoundsKiB)
                            .arg(oneRoundKiB)));
  }
  QVERIFY(measured > 0);
  const Holdings after = Held();
  QCOMPARE(after.widgets, before.widgets);
  QVERIFY(!before.text1Undo && !after.text1Undo);
  QVERIFY(!before.text2Undo && !after.text2Undo);
  QCOMPARE(iconKeys_.size(), 1);
  QCOMPARE(fixture_->services.MessageTexts(), QStringList());
}

}  // namespace bio

BIO_QTEST(bio::LongSessionTest)

#include "long_session_test.moc"
