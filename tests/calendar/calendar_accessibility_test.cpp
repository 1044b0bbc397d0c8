// The calendar window as a screen-reader and keyboard user meets it: month buttons spoken by
// their month names, the year buttons by what they step, the grid named as a whole, and every
// button reached by Tab and pressed by Space or Enter. Today is pinned per test; message boxes
// are recorded.
#include <QApplication>
#include <QTest>

#include "calendar/frm_kalender.h"
#include "forms/controls.h"
#include "model/date_text.h"
#include "services/application.h"
#include "tests/support/accessibility_checks.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

const char* const kSpokenMonths[] = {"Januar",    "Februar", "März",     "April",
                                     "Mai",       "Juni",    "Juli",     "August",
                                     "September", "Oktober", "November", "Dezember"};

}  // namespace

class CalendarAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void controlNames_data();
  void controlNames();
  void everyShownControlWithTextHasAName();
  void tabReachesEveryControl();
  void spaceAndEnterPressTheFocusedButton_data();
  void spaceAndEnterPressTheFocusedButton();

 private:
  void Open(DayNumber today);
  QWidget* Child(const QString& name) const {
    QWidget* child = form_->findChild<QWidget*>(name);
    Q_ASSERT_X(child, "Child", qPrintable(name));
    return child;
  }
  // The year box and the month caption, as the user sees them after a button.
  QString State() const {
    return static_cast<TextBox*>(Child(QStringLiteral("VJAHR")))->Text() + QLatin1Char('|') +
           static_cast<Label*>(Child(QStringLiteral("lblMon")))->Caption();
  }

  std::unique_ptr<WindowFixture> fixture_;
  FrmKalender* form_ = nullptr;
};

void CalendarAccessibilityTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
}

void CalendarAccessibilityTest::cleanup() {
  delete form_;
  form_ = nullptr;
  fixture_.reset();
}

void CalendarAccessibilityTest::Open(DayNumber today) {
  fixture_->services.today = today;
  form_ = new FrmKalender(fixture_->services);
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_));
}

void CalendarAccessibilityTest::controlNames_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("description");
  for (int index = 0; index < 12; ++index) {
    QTest::addRow("month button %d", index) << QStringLiteral("Command1(%1)").arg(index)
                                            << QString::fromUtf8(kSpokenMonths[index]) << "";
  }
  // clang-format off
  QTest::newRow("'<<'")       << "Command4" << "10 Jahre zurück" << "";
  QTest::newRow("'<'")        << "Command2" << "1 Jahr zurück"   << "";
  QTest::newRow("'>'")        << "Command3" << "1 Jahr vor"      << "";
  QTest::newRow("'>>'")       << "Command5" << "10 Jahre vor"    << "";
  QTest::newRow("year box")   << "VJAHR"    << "Jahr"
                              << "Jahreszahl ab 1582, vierstellig.";
  QTest::newRow("grid")       << "Frame1"   << "Monatsübersicht"
                              << "Die Tage des gewählten Monats, von Sonntag bis Samstag.";
  QTest::newRow("caption")    << "lblMon"   << "2024 März"       << "";
  QTest::newRow("weekdays")   << "Label2"
                              << " So    Mo    Di     Mi    Do   Fr   Sa" << "";
  QTest::newRow("first day")  << "Label1(5)" << " 1"             << "";
  QTest::newRow("empty cell") << "Label1(0)" << ""               << "";
  // clang-format on
}

void CalendarAccessibilityTest::controlNames() {
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QString, description);
  Open(DayNumberFromParts(2024, 3, 15));
  QCOMPARE(SpokenText(Child(control), QAccessible::Name), name);
  QCOMPARE(SpokenText(Child(control), QAccessible::Description), description);
}

// Only the empty day cells are silent; they lie inside the named grid.
void CalendarAccessibilityTest::everyShownControlWithTextHasAName() {
  Open(DayNumberFromParts(2024, 3, 15));
  QStringList unnamed;
  for (QWidget* widget : form_->findChildren<QWidget*>()) {
    auto* label = qobject_cast<Label*>(widget);
    const bool blankCell = label && label->Caption().trimmed().isEmpty();
    if (!widget->objectName().isEmpty() && widget->isVisibleTo(form_) && !blankCell &&
        SpokenText(widget, QAccessible::Name).trimmed().isEmpty()) {
      unnamed << widget->objectName();
    }
  }
  QCOMPARE(unnamed, QStringList{});
}

// Tab visits all twelve month buttons, the year box and the four year buttons, and comes round.
void CalendarAccessibilityTest::tabReachesEveryControl() {
  Open(DayNumberFromParts(2024, 3, 15));
  QStringList visited = TabCycle(Child(QStringLiteral("Command1(0)")));
  QCOMPARE(visited.size(), 17);
  visited.sort();
  QCOMPARE(visited, KeyboardControls(form_));
}

void CalendarAccessibilityTest::spaceAndEnterPressTheFocusedButton_data() {
  QTest::addColumn<int>("today");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("state");
  const std::pair<const char*, Qt::Key> keys[] = {{"Space", Qt::Key_Space},
                                                  {"Enter", Qt::Key_Return}};
  for (const auto& [keyName, key] : keys) {
    // Today lies half a year away, so the month shown before the press is another one.
    for (int index = 0; index < 12; ++index) {
      QTest::addRow("%s, %s", kSpokenMonths[index], keyName)
          << DayNumberFromParts(2024, (index + 6) % 12 + 1, 15)
          << QStringLiteral("Command1(%1)").arg(index) << static_cast<int>(key)
          << QStringLiteral("2024|2024 ") + QString::fromUtf8(kSpokenMonths[index]);
    }
    const DayNumber march = DayNumberFromParts(2024, 3, 15);
    QTest::addRow("'<<', %s", keyName)
        << march << "Command4" << static_cast<int>(key) << "2014|2014 März";
    QTest::addRow("'<', %s", keyName)
        << march << "Command2" << static_cast<int>(key) << "2023|2023 März";
    QTest::addRow("'>', %s", keyName)
        << march << "Command3" << static_cast<int>(key) << "2025|2025 März";
    QTest::addRow("'>>', %s", keyName)
        << march << "Command5" << static_cast<int>(key) << "2034|2034 März";
  }
}

// A keyboard user tabs to each button and presses it with Space or Enter; it acts as a click.
void CalendarAccessibilityTest::spaceAndEnterPressTheFocusedButton() {
  QFETCH(int, today);
  QFETCH(QString, button);
  QFETCH(int, key);
  QFETCH(QString, state);
  Open(today);
  QWidget* focused = TabTo(form_, button);
  QVERIFY(focused);
  QTest::keyClick(focused, static_cast<Qt::Key>(key));
  QCOMPARE(State(), state);
  QVERIFY(fixture_->services.messages.isEmpty());
}

}  // namespace bio

BIO_QTEST(bio::CalendarAccessibilityTest)

#include "calendar_accessibility_test.moc"
