// The calendar window driven as a user drives it: real widgets on the offscreen platform, real
// key and mouse events. Today is pinned to Friday 15.03.2024 unless a row says otherwise, the
// locale to German (decimal comma), and message boxes are recorded instead of shown.
#include "calendar/frm_kalender.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>
#include <memory>

#include "forms/controls.h"
#include "model/date_text.h"
#include "services/application.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

const DayNumber kToday = DayNumberFromParts(2024, 3, 15);
const QColor kTodayBack(255, 255, 128);
const QColor kWeekendBack(192, 192, 192);
const QColor kWorkdayBack(255, 255, 255);
const QColor kSundayText(255, 0, 0);
const QColor kSaturdayText(0, 128, 0);
// The text follows whatever year was rejected, so "1581" gives "1581: Außerhalb …" and an empty
// year box gives a message that starts with the colon.
const QString kOutOfRange = QStringLiteral(": Außerhalb des Gültigkeitsbereich ab 15.10.1582");

// The month a grid should show: its first cell, its length and today's cell (-1 for none).
struct Month {
  // The column of day 1, from 0 for Sunday to 6 for Saturday; day d then stands in cell first + d
  // - 1.
  int first;
  int days;
  // As cells run from 0 to 41, -1 matches none of them and VerifyGrid then expects no yellow cell.
  int todayCell;
};

}  // namespace
}  // namespace bio

// The macro specialises a Qt template, so it stands outside any namespace, and it comes before the
// first addColumn<Month> or QFETCH that needs the type.
Q_DECLARE_METATYPE(bio::Month)

namespace bio {

// Qt Test runs init and cleanup around every data row, so each row gets a fresh fixture and
// window. A test first calls Open, then works the widgets by their object names and compares what
// they show. Anything the window must find on opening, such as the clock's time of day, has to be
// set on the fixture's services before Open.
class FrmKalenderTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void openingShowsTodaysMonth_data();
  void openingShowsTodaysMonth();
  void monthButtonsFillTheGrid_data();
  void monthButtonsFillTheGrid();
  void typingTheFourthCharacterShowsTheYear_data();
  void typingTheFourthCharacterShowsTheYear();
  void yearButtons_data();
  void yearButtons();
  void fiveDigitYearShowsOnlyWhenAMonthIsChosen();
  void theTodayMarkMovesAtMidnight_data();
  void theTodayMarkMovesAtMidnight();
  void activateFocusesTheCurrentMonth();
  void tabOrder();
  void layout_data();
  void layout();
  void captionAndBordersAreVisible();
  void icon();

 private:
  void Open(DayNumber today = kToday);
  // Finds a control anywhere below the window by object name and type; a control of that name with
  // another type counts as not found. The assertion prints the name that was asked for.
  template <class T>
  T* Child(const QString& name) const {
    T* child = form_->findChild<T*>(name);
    Q_ASSERT_X(child, "Child", qPrintable(name));
    return child;
  }
  Button* MonthButton(int index) const {
    return Child<Button>(QStringLiteral("Command1(%1)").arg(index));
  }
  // Cells count row by row from the top left, seven to a row, so cell % 7 is the weekday column.
  Label* Cell(int cell) const { return Child<Label>(QStringLiteral("Label1(%1)").arg(cell)); }
  TextBox* Year() const { return Child<TextBox>(QStringLiteral("VJAHR")); }
  QString Caption() const { return Child<Label>(QStringLiteral("lblMon"))->Caption(); }
  void TypeYear(const QString& text);
  void VerifyGrid(const Month& month);
  QList<int> MarkedCells() const;

  // Holds the services the window is built with, so it has to outlive form_.
  std::unique_ptr<WindowFixture> fixture_;
  // Owned by the test and null until Open; cleanup deletes it.
  FrmKalender* form_ = nullptr;
};

void FrmKalenderTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
}

// Runs after failed tests too. The window goes first because it was constructed with the fixture's
// services; a null form_, when a test never reached Open, is harmless to delete.
void FrmKalenderTest::cleanup() {
  delete form_;
  form_ = nullptr;
  fixture_.reset();
}

// The date is set before the window is built because the opening month comes from it. Waiting for
// activation matters to the tests that check focus or send Tab: a window that isn't active has no
// focus widget.
void FrmKalenderTest::Open(DayNumber today) {
  fixture_->services.today = today;
  form_ = new FrmKalender(fixture_->services);
  form_->Show();
  QVERIFY(QTest::qWaitForWindowActive(form_));
}

// Empties the year box with backspaces, then types `text` key by key.
void FrmKalenderTest::TypeYear(const QString& text) {
  // With the cursor at the end, each Backspace removes one character. From the start of the text
  // Backspace would remove nothing and the loop would never finish.
  QTest::keyClick(Year(), Qt::Key_End);
  while (!Year()->Text().isEmpty()) {
    QTest::keyClick(Year(), Qt::Key_Backspace);
  }
  QTest::keyClicks(Year(), text);
}

// Every cell's number and background: the days in order from `first`, today yellow, the
// weekend columns grey, the rest white; the weekend columns keep their red and green numbers.
void FrmKalenderTest::VerifyGrid(const Month& month) {
  // Six weeks of seven cells hold any month: 31 days starting on a Saturday end in cell 6 + 30 =
  // 36.
  for (int cell = 0; cell < 42; ++cell) {
    // With first = 5, cell 5 gives day 1 and cell 19 gives day 15; cells before the first yield
    // zero or less and must be empty, as must those past the last day.
    const int day = cell - month.first + 1;
    const QString text = day >= 1 && day <= month.days ? QStringLiteral(" %1").arg(day) : "";
    QCOMPARE(Cell(cell)->Caption(), text);
    const int column = cell % 7;
    const bool weekend = column == 0 || column == 6;
    // Today's yellow takes precedence over the weekend grey, as on Sunday 31.12.2023 in cell 35.
    const QColor back =
        cell == month.todayCell ? kTodayBack : (weekend ? kWeekendBack : kWorkdayBack);
    QCOMPARE(Cell(cell)->palette().color(QPalette::Window), back);
    // The number colour is checked on empty weekend cells and on today's cell as well; for
    // workdays it is left open.
    if (weekend) {
      QCOMPARE(Cell(cell)->palette().color(QPalette::WindowText),
               column == 0 ? kSundayText : kSaturdayText);
    }
  }
}

// The cells in today's yellow.
QList<int> FrmKalenderTest::MarkedCells() const {
  // Goes by the background alone, so an empty list means that today isn't in the month shown.
  QList<int> cells;
  for (int cell = 0; cell < 42; ++cell) {
    if (Cell(cell)->palette().color(QPalette::Window) == kTodayBack) {
      cells.append(cell);
    }
  }
  return cells;
}

void FrmKalenderTest::openingShowsTodaysMonth_data() {
  QTest::addColumn<DayNumber>("today");
  QTest::addColumn<QString>("year");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<Month>("month");
  // clang-format off
  QTest::newRow("Friday in March")
      << kToday << "2024" << "2024 März" << Month{5, 31, 19};
  // Day 29 stands in cell 6 + 28 = 34, in the Saturday column, so this row expects a yellow
  // background together with a green number.
  QTest::newRow("leap day on a Saturday")
      << DayNumberFromParts(2020, 2, 29) << "2020" << "2020 Februar" << Month{6, 29, 34};
  QTest::newRow("New Year's Eve on a Sunday")
      << DayNumberFromParts(2023, 12, 31) << "2023" << "2023 Dezember" << Month{5, 31, 35};
  // The smallest offset: day 1 takes cell 0 and no empty cell comes before it.
  QTest::newRow("first of a month starting on Sunday")
      << DayNumberFromParts(2024, 9, 1) << "2024" << "2024 September" << Month{0, 30, 0};
  // clang-format on
}

void FrmKalenderTest::openingShowsTodaysMonth() {
  QFETCH(DayNumber, today);
  QFETCH(QString, year);
  QFETCH(QString, caption);
  QFETCH(Month, month);
  Open(today);
  QCOMPARE(form_->windowTitle(), QStringLiteral("Kalender"));
  QCOMPARE(form_->pos(), QPoint(1, 1));  // 10 x 15 twips: the screen's top-left corner
  QCOMPARE(Year()->Text(), year);
  QCOMPARE(Caption(), caption);
  VerifyGrid(month);
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmKalenderTest::monthButtonsFillTheGrid_data() {
  QTest::addColumn<QString>("year");
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<Month>("month");
  // clang-format off
  QTest::newRow("31 days from a Saturday")       << "2022" << 0 << "2022 Januar"    << Month{6, 31, -1};
  QTest::newRow("30 days from a Sunday")         << "2024" << 8 << "2024 September" << Month{0, 30, -1};
  // 1900 is divisible by 100 but not by 400, so February has 28 days.
  QTest::newRow("February of 1900")              << "1900" << 1 << "1900 Februar"   << Month{4, 28, -1};
  // The mark goes by day and month and ignores the year: 15 March is yellow in 2023 too, in cell 3
  // + 14 = 17.
  QTest::newRow("today's month in another year") << "2023" << 2 << "2023 März"      << Month{3, 31, 17};
  QTest::newRow("today's day in another month")  << "2024" << 3 << "2024 April"     << Month{1, 30, -1};
  // clang-format on
}

void FrmKalenderTest::monthButtonsFillTheGrid() {
  QFETCH(QString, year);
  QFETCH(int, index);
  QFETCH(QString, caption);
  QFETCH(Month, month);
  Open();
  // The fourth digit already shows the year with March, the month from opening; the click that
  // follows then switches the month.
  TypeYear(year);
  QTest::mouseClick(MonthButton(index), Qt::LeftButton);
  QCOMPARE(Caption(), caption);
  VerifyGrid(month);
  QVERIFY(fixture_->services.messages.isEmpty());
}

// Each row picks a month, types the year and expects the result after the last key. A rejected
// year is replaced by 1582 while the chosen month stays. The grids for 1582 count in Gregorian
// weekdays throughout: October starts on a Friday and has all 31 days, with none left out before
// the 15th.
void FrmKalenderTest::typingTheFourthCharacterShowsTheYear_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("year");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<Month>("month");
  // clang-format off
  QTest::newRow("one below 1582")
      << 9 << "1581" << "1581" + kOutOfRange << "1582" << "1582 Oktober" << Month{5, 31, -1};
  QTest::newRow("year without a number")
      << 0 << "abcd" << "abcd" + kOutOfRange << "1582" << "1582 Januar" << Month{5, 31, -1};
  // The lower limit applies to the year alone, so March 1582 is accepted although it lies before
  // 15.10.1582.
  QTest::newRow("1582 itself")
      << 2 << "1582" << QString() << "1582" << "1582 März" << Month{1, 31, 15};
  QTest::newRow("today's month of another year")
      << 2 << "2023" << QString() << "2023" << "2023 März" << Month{3, 31, 17};
  // The fourth character shows 2000, a leap year with 29 days in February; the fifth changes
  // neither the box nor the grid.
  QTest::newRow("a fifth character is refused")
      << 1 << "20001" << QString() << "2000" << "2000 Februar" << Month{2, 29, -1};
  // clang-format on
}

void FrmKalenderTest::typingTheFourthCharacterShowsTheYear() {
  QFETCH(int, index);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, year);
  QFETCH(QString, caption);
  QFETCH(Month, month);
  Open();
  QTest::mouseClick(MonthButton(index), Qt::LeftButton);
  // Three characters must have no effect yet: no message, and the caption still has the year 2024.
  TypeYear(typed.left(3));
  QVERIFY(fixture_->services.messages.isEmpty());
  // The expected caption gives the month name: "1582 Oktober" has "Oktober" after its first space,
  // so "2024 Oktober" must still be shown.
  QCOMPARE(Caption(), QStringLiteral("2024 ") + caption.section(' ', 1));  // not shown yet
  // Sends the fourth character and any after it; for "20001" these are "0" and "1".
  QTest::keyClicks(Year(), typed.mid(3));
  if (message.isEmpty()) {
    QVERIFY(fixture_->services.messages.isEmpty());
  } else {
    QCOMPARE(fixture_->services.messages.size(), 1);
    QCOMPARE(fixture_->services.messages[0].title, QStringLiteral("Bio-Fehlernachricht !"));
    QCOMPARE(fixture_->services.messages[0].text, message);
    // After the message the user can go on typing in the year box.
    QVERIFY(Year()->hasFocus());
  }
  QCOMPARE(Year()->Text(), year);
  QCOMPARE(Caption(), caption);
  VerifyGrid(month);
}

// The window opens in March, so each caption names März. A result of four characters is shown at
// once, or rejected with a message if it lies below 1582; a shorter or longer one changes only the
// box, and the caption keeps the year shown before.
void FrmKalenderTest::yearButtons_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("year");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("caption");
  // clang-format off
  QTest::newRow("'<' one year back")
      << "2000" << "Command2" << "1999" << QString() << "1999 März";
  QTest::newRow("'>>' ten years on")
      << "2024" << "Command5" << "2034" << QString() << "2034 März";
  // 1590 - 10 = 1580 lies below the limit. The message quotes this computed year, not the one
  // typed, and the box is set to 1582.
  QTest::newRow("'<<' from less than ten above 1582")
      << "1590" << "Command4" << "1582" << "1580" + kOutOfRange << "1582 März";
  // 999 has three characters and passes unchecked while typed; the step makes it 1000, which has
  // four and is rejected.
  QTest::newRow("'>' from a three-digit year")
      << "999" << "Command3" << "1582" << "1000" + kOutOfRange << "1582 März";
  // 10000 has five characters, so the box moves on while the caption stays at the last year shown.
  QTest::newRow("'>' from 9999 shows nothing new")
      << "9999" << "Command3" << "10000" << QString() << "9999 März";
  QTest::newRow("'<' from 10000 shows 9999")
      << "10000" << "Command2" << "9999" << QString() << "9999 März";
  // 32767 is the largest signed 16-bit number. A step past it is dropped without a message and the
  // box keeps its value.
  QTest::newRow("'>' stops at the last year")
      << "32767" << "Command3" << "32767" << QString() << "2024 März";
  // 32760 + 10 = 32770 would pass 32767, so the whole step is dropped rather than cut short at the
  // limit.
  QTest::newRow("'>>' stops short of the last year")
      << "32760" << "Command5" << "32760" << QString() << "2024 März";
  // -32760 - 10 = -32770 would fall below -32768, the smallest signed 16-bit number, so the box
  // stays as it is.
  QTest::newRow("'<<' stops short of the first year")
      << "-32760" << "Command4" << "-32760" << QString() << "2024 März";
  // Text that isn't a number is quoted as it stands, and the box gets 1582 without the step being
  // added.
  QTest::newRow("no number")
      << "ab" << "Command3" << "1582" << "ab" + kOutOfRange << "1582 März";
  QTest::newRow("empty")
      << "" << "Command2" << "1582" << kOutOfRange << "1582 März";
  QTest::newRow("full stop is no German decimal separator")
      << "2.5" << "Command3" << "1582" << "2.5" + kOutOfRange << "1582 März";
  // The year is rounded before the step: 2,5 becomes 2 and then 3. Stepping first would give 3,5,
  // which rounds to 4.
  QTest::newRow("fraction half rounds to even")
      << "2,5" << "Command3" << "3" << QString() << "2024 März";
  // 7,6 rounds to 8, and one year back is 7.
  QTest::newRow("fraction rounds to nearest")
      << "7,6" << "Command2" << "7" << QString() << "2024 März";
  // clang-format on
}

void FrmKalenderTest::yearButtons() {
  QFETCH(QString, start);
  QFETCH(QString, button);
  QFETCH(QString, year);
  QFETCH(QString, message);
  QFETCH(QString, caption);
  Open();
  if (start.size() <= 4) {
    TypeYear(start);
  } else {
    // Typing stops at four characters; longer years come only from stepping.
    Year()->SetText(start);
  }
  // Drops anything recorded while the start value was entered, so the checks below see only what
  // the button causes.
  fixture_->services.messages.clear();
  QTest::mouseClick(Child<Button>(button), Qt::LeftButton);
  QCOMPARE(Year()->Text(), year);
  if (message.isEmpty()) {
    QVERIFY(fixture_->services.messages.isEmpty());
  } else {
    QCOMPARE(fixture_->services.messages.size(), 1);
    QCOMPARE(fixture_->services.messages[0].text, message);
  }
  QCOMPARE(Caption(), caption);
}

// 1.1.10000 falls on a Saturday, 1.1.32767 on a Sunday (the Gregorian weekdays repeat every 400
// years: as 1.1.2000 and 1.1.1967).
void FrmKalenderTest::fiveDigitYearShowsOnlyWhenAMonthIsChosen() {
  // A year of five digits reaches the grid only through a month button; stepping to it leaves the
  // caption at 9999.
  Open();
  TypeYear(QStringLiteral("9999"));
  QTest::mouseClick(Child<Button>(QStringLiteral("Command3")), Qt::LeftButton);
  QCOMPARE(Year()->Text(), QStringLiteral("10000"));
  QCOMPARE(Caption(), QStringLiteral("9999 März"));
  QTest::mouseClick(MonthButton(0), Qt::LeftButton);
  QCOMPARE(Caption(), QStringLiteral("10000 Januar"));
  VerifyGrid({6, 31, -1});

  // One below the last year, so the step lands on 32767 itself, which must still be accepted and
  // drawn.
  Year()->SetText(QStringLiteral("32766"));
  QTest::mouseClick(Child<Button>(QStringLiteral("Command3")), Qt::LeftButton);
  QTest::mouseClick(MonthButton(0), Qt::LeftButton);
  QCOMPARE(Caption(), QStringLiteral("32767 Januar"));
  VerifyGrid({0, 31, -1});
  QVERIFY(fixture_->services.messages.isEmpty());
}

// Today moves on by one day in each row, and the set of yellow cells differs before and after,
// which the wait in the test relies on: cell 19 to 20, cell 35 to none, none to cell 1.
void FrmKalenderTest::theTodayMarkMovesAtMidnight_data() {
  QTest::addColumn<DayNumber>("today");
  QTest::addColumn<int>("index");  // the month the user chose before midnight
  QTest::addColumn<QString>("caption");
  QTest::addColumn<Month>("month");  // after midnight
  // clang-format off
  QTest::newRow("within the month")
      << kToday << 2 << "2024 März" << Month{5, 31, 20};
  QTest::newRow("into the next month: the month shown stays")
      << DayNumberFromParts(2024, 3, 31) << 2 << "2024 März" << Month{5, 31, -1};
  QTest::newRow("into the month chosen before")
      << DayNumberFromParts(2024, 3, 31) << 3 << "2024 April" << Month{1, 30, 1};
  // clang-format on
}

// The window stays open past midnight on the services' clock, which jumps from 23:59:59.7 to
// just after midnight; only the timer armed for midnight can see that within the test's time.
void FrmKalenderTest::theTodayMarkMovesAtMidnight() {
  QFETCH(DayNumber, today);
  QFETCH(int, index);
  QFETCH(QString, caption);
  QFETCH(Month, month);
  // 300 ms before midnight, set before Open so that the window already finds this time when it is
  // built.
  fixture_->services.millisecond = 24 * 60 * 60 * 1000 - 300;
  Open(today);
  QTest::mouseClick(MonthButton(index), Qt::LeftButton);
  // Taken after the click, since the month chosen decides whether today is marked at all.
  const QList<int> before = MarkedCells();

  // Date and time of day change together with no event handled in between, so the window can't see
  // the new day with the old time.
  fixture_->services.today = today + 1;
  fixture_->services.millisecond = 100;
  // Keeps the event loop running until the mark has moved, or fails when the macro's time limit is
  // reached.
  QTRY_VERIFY(MarkedCells() != before);
  QCOMPARE(Caption(), caption);
  VerifyGrid(month);
  QCOMPARE(Year()->Text(), QStringLiteral("2024"));
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmKalenderTest::activateFocusesTheCurrentMonth() {
  Open();
  // March has index 2; on opening, the focus is on the button of today's month.
  QCOMPARE(QApplication::focusWidget(), MonthButton(2));

  // Back from another window of the program, whatever had the focus before.
  QTest::mouseClick(MonthButton(7), Qt::LeftButton);
  // Moves the focus off the August button, so the last check passes only if activation puts it
  // back there.
  Year()->setFocus();
  FrmKalender other;
  other.Show();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  form_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form_));
  // The focus returns to the month shown, August, not to today's month and not to the year box.
  QCOMPARE(QApplication::focusWidget(), MonthButton(7));
}

// Follows the focus widget through 17 Tab presses, one per control, so the 18th name must be the
// first again. The order isn't the one on screen: the year box and July come before February.
void FrmKalenderTest::tabOrder() {
  Open();
  MonthButton(0)->setFocus();
  QStringList order;
  for (int step = 0; step <= 17; ++step) {
    order << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  const QStringList expected = {
      "Command1(0)",  "VJAHR",       "Command1(6)", "Command1(1)", "Command1(2)", "Command1(3)",
      "Command1(4)",  "Command1(5)", "Command1(7)", "Command1(8)", "Command1(9)", "Command1(10)",
      "Command1(11)", "Command2",    "Command3",    "Command4",    "Command5",    "Command1(0)"};
  QCOMPARE(order, expected);
}

// Positions are in twips, 1440 to the inch, relative to the parent; an empty parent name stands
// for the window itself. The month buttons form two columns of six, 360 twips apart: June lies at
// 240 + 5 * 360 = 2040.
void FrmKalenderTest::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("twips");
  // clang-format off
  QTest::newRow("January")            << "Command1(0)"  << ""       << QRect(105, 240, 285, 285);
  QTest::newRow("June")               << "Command1(5)"  << ""       << QRect(105, 2040, 285, 285);
  QTest::newRow("July")               << "Command1(6)"  << ""       << QRect(3120, 240, 285, 285);
  QTest::newRow("December")           << "Command1(11)" << ""       << QRect(3120, 2040, 285, 285);
  QTest::newRow("frame")              << "Frame1"       << ""       << QRect(480, 240, 2520, 2175);
  QTest::newRow("caption")            << "lblMon"       << "Frame1" << QRect(0, 120, 2510, 270);
  QTest::newRow("weekdays")           << "Label2"       << "Frame1" << QRect(0, 360, 2510, 255);
  // Cell 8 is row 1, column 1. Columns lie 360 twips apart and rows 240, so cell 41 in row 5,
  // column 6 is at x = 6 * 360 = 2160 and y = 840 + 4 * 240 = 1800.
  QTest::newRow("second row, Monday") << "Label1(8)"    << "Frame1" << QRect(360, 840, 350, 250);
  QTest::newRow("last cell")          << "Label1(41)"   << "Frame1" << QRect(2160, 1800, 350, 250);
  QTest::newRow("year box")           << "VJAHR"        << ""       << QRect(1300, 2520, 855, 315);
  QTest::newRow("'>>'")               << "Command5"     << ""       << QRect(2740, 2520, 500, 285);
  // clang-format on
}

void FrmKalenderTest::layout() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QRect, twips);
  Open();
  // Each position and length is rounded by itself. At 96 dpi a pixel is 15 twips, so a 285-twip
  // button is 19 pixels wide. The horizontal resolution serves for heights too.
  const auto pixels = [this](int length) { return qRound(length * form_->logicalDpiX() / 1440.0); };
  QCOMPARE(form_->size(), QSize(pixels(3540), pixels(2895)));
  // Equal minimum and maximum sizes keep the user from resizing the window.
  QCOMPARE(form_->minimumSize(), form_->maximumSize());
  QWidget* control = Child<QWidget>(name);
  QCOMPARE(control->parentWidget(), parent.isEmpty() ? form_ : Child<QWidget>(parent));
  QCOMPARE(control->geometry(), QRect(pixels(twips.x()), pixels(twips.y()), pixels(twips.width()),
                                      pixels(twips.height())));
}

// The caption of lblMon ends above Label2, which covers lblMon's last pixels, and the day cells'
// borders stay black whatever the colour of their numbers.
void FrmKalenderTest::captionAndBordersAreVisible() {
  Open();
  QTest::mouseClick(MonthButton(7), Qt::LeftButton);  // "August" reaches below the baseline
  auto* caption = Child<Label>(QStringLiteral("lblMon"));
  // grab() draws the label alone, so the rows that Label2 hides on screen are in the image too.
  const QImage text = caption->grab().toImage();
  int lastTextRow = -1;
  for (int y = 0; y < text.height(); ++y) {
    for (int x = 0; x < text.width(); ++x) {
      // Picks out the green letters: white and grey have as much red as green, and black has
      // neither.
      if (qGreen(text.pixel(x, y)) > 128 && qRed(text.pixel(x, y)) < 128) {
        lastTextRow = y;
      }
    }
  }
  // Both labels lie in Frame1, so the difference of their positions is the visible height: 360 -
  // 120 = 240 twips, 16 pixels at 96 dpi, of a caption 18 pixels high.
  const int uncovered = Child<Label>(QStringLiteral("Label2"))->y() - caption->y();
  // Without this check, an image with no green pixel would leave lastTextRow at -1 and pass the
  // next one.
  QVERIFY(lastTextRow > 0);
  QVERIFY2(lastTextRow < uncovered, qPrintable(QString::number(lastTextRow)));

  // The Sunday and Saturday cells of the second row, holding 4 and 10 August 2024 with a red and a
  // green number. The pixel on the left edge must be black, and the one just above the bottom edge
  // must already show the background.
  for (const int cell : {7, 13}) {
    const QImage image = Cell(cell)->grab().toImage();
    QCOMPARE(QColor(image.pixel(0, image.height() / 2)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(2, image.height() - 2)), kWeekendBack);
  }
}

void FrmKalenderTest::icon() {
  Open();
  const QImage image = form_->windowIcon().pixmap(32, 32).toImage();
  QCOMPARE(image.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      colours.insert(image.pixel(x, y));
    }
  }
  // Counts distinct pixel values including alpha, so transparent pixels add to the 16 allowed.
  QVERIFY(colours.size() <= 16);
  // qRgb gives full alpha, so the icon must contain yellow and white as opaque colours.
  QVERIFY(colours.contains(qRgb(255, 255, 0)));
  QVERIFY(colours.contains(qRgb(255, 255, 255)));
}

}  // namespace bio

BIO_QTEST(bio::FrmKalenderTest)

#include "frm_kalender_test.moc"
