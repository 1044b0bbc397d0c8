// The calendar's year box as input methods meet it: real QInputMethodQueryEvents and
// QInputMethodEvents sent to the real window's box on the offscreen platform, as Qt delivers
// them to the focus object. Today is 15.03.2024.
#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <memory>

#include "calendar/frm_kalender.h"
#include "model/date_text.h"
#include "platform/controls.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {

class YearBoxInputMethodTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void yearBoxAsksForDigitsWithoutGuessing();
  void fullWidthYearReplacingTheYearShowsIt();

 private:
  TextBox* FocusedYear();

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmKalender> window_;
};

void YearBoxInputMethodTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
  fixture_->services.today = DayNumberFromParts(2024, 3, 15);
  window_ = std::make_unique<FrmKalender>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void YearBoxInputMethodTest::cleanup() {
  window_.reset();
  fixture_.reset();
}

TextBox* YearBoxInputMethodTest::FocusedYear() {
  auto* year = window_->findChild<TextBox*>(QStringLiteral("VJAHR"));
  Q_ASSERT(year);
  year->setFocus();
  return year;
}

void YearBoxInputMethodTest::yearBoxAsksForDigitsWithoutGuessing() {
  FocusedYear();
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
  QApplication::sendEvent(QGuiApplication::focusObject(), &query);
  QVERIFY(query.value(Qt::ImEnabled).toBool());
  QCOMPARE(query.value(Qt::ImHints).toInt(),
           int(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase));
}

// A Japanese input method reconverts the whole year into full-width digits: the box takes them
// as the year's digits, and the fourth shows the year at once.
void YearBoxInputMethodTest::fullWidthYearReplacingTheYearShowsIt() {
  TextBox* year = FocusedYear();
  year->end(false);
  QInputMethodEvent event;
  event.setCommitString(QStringLiteral("２０２５"), -4, 4);
  QApplication::sendEvent(QGuiApplication::focusObject(), &event);
  QCOMPARE(year->Text(), QStringLiteral("2025"));
  QCOMPARE(window_->findChild<Label*>(QStringLiteral("lblMon"))->Caption(),
           QStringLiteral("2025 März"));
  QCOMPARE(fixture_->services.MessageTexts(), QStringList{});
}

}  // namespace bio

BIO_QTEST(bio::YearBoxInputMethodTest)

#include "year_box_input_method_test.moc"
