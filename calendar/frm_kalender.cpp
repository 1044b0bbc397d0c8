#include "calendar/frm_kalender.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/icons.h"
#include "forms/qt_text.h"
#include "model/number_text.h"
#include "services/application.h"
#include "services/services.h"

namespace bio {
namespace {

constexpr Rgb kDarkGreen{0, 64, 0};
constexpr Rgb kPaleYellow{255, 255, 128};
constexpr Rgb kDarkRed{64, 0, 0};
constexpr Rgb kBrightGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};

constexpr FontSpec kSans{"MS Sans Serif", 8.25};
constexpr FontSpec kSansBold{"MS Sans Serif", 8.25, true};
constexpr FontSpec kTimes{"Times New Roman", 9.75};
constexpr FontSpec kTimesBold{"Times New Roman", 9.75, true};
constexpr FontSpec kTimesSmall{"Times New Roman", 8.25};

constexpr int kMonthsPerSide = 6;

// The years the grid can show are the 16-bit ones; the year buttons stay within them.
constexpr int kLowestYear = -32768;
constexpr int kHighestYear = 32767;

constexpr FormSpec kForm{"Kalender", 3540, 2895, BorderStyle::kFixedSingle, kDarkGreen};

// Month buttons: January to June down the left edge, July to December down the right one.
constexpr ControlSpec MonthButton(int index, const char* caption, int tabIndex) {
  return {.name = "Command1",
          .kind = ControlKind::kButton,
          .caption = caption,
          .left = index < kMonthsPerSide ? 105 : 3120,
          .top = 240 + 360 * (index % kMonthsPerSide),
          .width = 285,
          .height = 285,
          .tabIndex = tabIndex,
          .backColor = kThemeBase,
          .font = kSans,
          .index = index,
          .accessibleName = MonthName(index).data()};
}

// Day cell k of the grid inside Frame1: row k / 7, column k % 7. The weekend columns get their
// colours in the constructor.
constexpr ControlSpec DayCell(int cell) {
  return {.name = "Label1",
          .kind = ControlKind::kLabel,
          .caption = " ",
          .left = 360 * (cell % kDaysPerWeek),
          .top = 600 + 240 * (cell / kDaysPerWeek),
          .width = 350,
          .height = 250,
          .border = true,
          .alignment = Alignment::kCenter,
          .backColor = kWhite,
          .font = kSans,
          .container = "Frame1",
          .index = cell};
}

// clang-format off
constexpr ControlSpec kFixedControls[] = {
  MonthButton(0, "J", 0),
  MonthButton(1, "F", 48),
  MonthButton(2, "M", 49),
  MonthButton(3, "A", 50),
  MonthButton(4, "M", 51),
  MonthButton(5, "J", 52),
  MonthButton(6, "J", 2),
  MonthButton(7, "A", 53),
  MonthButton(8, "S", 54),
  MonthButton(9, "O", 55),
  MonthButton(10, "N", 56),
  MonthButton(11, "D", 57),
  {.name = "Frame1", .kind = ControlKind::kFrame,
   .left = 480, .top = 240, .width = 2520, .height = 2175,
   .backColor = kPaleYellow, .font = kSansBold, .accessibleName = "Monatsübersicht",
   .accessibleDescription = "Die Tage des gewählten Monats, von Sonntag bis Samstag."},
  {.name = "lblMon", .kind = ControlKind::kLabel, .caption = "Monat",
   .left = 0, .top = 120, .width = 2510, .height = 270,
   .border = true, .alignment = Alignment::kCenter, .foreColor = kBrightGreen,
   .backColor = kDarkRed, .font = kTimesBold, .container = "Frame1"},
  {.name = "Label2", .kind = ControlKind::kLabel,
   .caption = " So    Mo    Di     Mi    Do   Fr   Sa",
   .left = 0, .top = 360, .width = 2510, .height = 255,
   .border = true, .backColor = kWhite, .font = kSans, .container = "Frame1"},
  {.name = "Command4", .kind = ControlKind::kButton, .caption = "<<",
   .left = 220, .top = 2520, .width = 500, .height = 285, .tabIndex = 60, .font = kTimes,
   .accessibleName = "10 Jahre zurück"},
  {.name = "Command2", .kind = ControlKind::kButton, .caption = "<",
   .left = 820, .top = 2520, .width = 375, .height = 285, .tabIndex = 58, .font = kTimes,
   .accessibleName = "1 Jahr zurück"},
  {.name = "VJAHR", .kind = ControlKind::kTextBox,
   .left = 1300, .top = 2520, .width = 855, .height = 315, .tabIndex = 1,
   .alignment = Alignment::kCenter, .maxLength = 4, .input = TextInput::kDigits,
   .font = kTimesSmall,
   .accessibleName = "Jahr", .accessibleDescription = "Jahreszahl ab 1582, vierstellig."},
  {.name = "Command3", .kind = ControlKind::kButton, .caption = ">",
   .left = 2260, .top = 2520, .width = 375, .height = 285, .tabIndex = 59, .font = kTimes,
   .accessibleName = "1 Jahr vor"},
  {.name = "Command5", .kind = ControlKind::kButton, .caption = ">>",
   .left = 2740, .top = 2520, .width = 500, .height = 285, .tabIndex = 61, .font = kTimes,
   .accessibleName = "10 Jahre vor"},
};
// clang-format on

// The table: the fixed controls, then the 42 day cells.
constexpr auto kControls = [] {
  std::array<ControlSpec, std::size(kFixedControls) + kCellCount> rows{};
  std::copy(std::begin(kFixedControls), std::end(kFixedControls), rows.begin());
  for (int cell = 0; cell < kCellCount; ++cell) {
    rows[std::size(kFixedControls) + cell] = DayCell(cell);
  }
  return rows;
}();

// A cell's colour when it is not today's: its column's, grey for the weekend.
Rgb ColumnColor(int cell) {
  return IsWeekendCell(cell) ? kGrey : kWhite;
}

}  // namespace

FrmKalender::FrmKalender(Services& services, QWidget* parent)
    : Form(kForm, kControls, parent),
      services_(services),
      lblMon(Control<Label>("lblMon")),
      Label2(Control<Label>("Label2")),
      VJAHR(Control<TextBox>("VJAHR")),
      Command2(Control<Button>("Command2")),
      Command3(Control<Button>("Command3")),
      Command4(Control<Button>("Command4")),
      Command5(Control<Button>("Command5")) {
  setWindowIcon(CalendarIcon());
  for (int index = 0; index < kMonthCount; ++index) {
    Command1[index] = Control<Button>("Command1", index);
    connect(Command1[index], &Button::Click, this, [this, index] { Command1_Click(index); });
  }
  for (int cell = 0; cell < kCellCount; ++cell) {
    Label1[cell] = Control<Label>("Label1", cell);
    if (IsWeekendCell(cell)) {
      Label1[cell]->SetBackColor(ToQColor(kGrey));
      Label1[cell]->SetForeColor(ToQColor(IsSundayCell(cell) ? kRed : kGreen));
    }
  }
  // The caption's blanks placed its weekdays over their columns in one screen font only; each
  // weekday is centred on its column of cells instead, whatever the face.
  std::vector<double> weekdayCentres;
  for (int column = 0; column < kDaysPerWeek; ++column) {
    const QRect cell = Label1[column]->geometry();
    weekdayCentres.push_back(cell.x() + cell.width() / 2.0 - Label2->x());
  }
  Label2->LayOutWords(std::move(weekdayCentres));
  connect(VJAHR, &TextBox::Change, this, &FrmKalender::VJAHR_Change);
  connect(Command2, &Button::Click, this, &FrmKalender::Command2_Click);
  connect(Command3, &Button::Click, this, &FrmKalender::Command3_Click);
  connect(Command4, &Button::Click, this, &FrmKalender::Command4_Click);
  connect(Command5, &Button::Click, this, &FrmKalender::Command5_Click);
  connect(&clock_, &DayWatch::DayChange, this, &FrmKalender::Clock_DayChange);
}

void FrmKalender::Form_Load() {
  Move(ScreenLeft() + 10, ScreenTop() + 15);
  // CurrentMonth is still 0: the Change of the four-digit year shows January first.
  VJAHR->SetText(ToQString(PlainText(YearOf(services_.Today()))));
  Command1[MonthOf(services_.Today()) - 1]->Press();
}

void FrmKalender::Form_Activate() {
  Command1[CurrentMonth]->setFocus();
}

void FrmKalender::Command1_Click(int index) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    Label1[cell]->SetBackColor(ToQColor(ColumnColor(cell)));
  }
  CurrentMonth = static_cast<std::int16_t>(index);
  const std::string yearText = VJAHR->Text().toStdString();
  if (!YearInRange(yearText)) {
    services_.MsgBox(ToQString(OutOfRangeText(yearText)));
    // Its Change presses this button again, now for 1582.
    VJAHR->SetText(QStringLiteral("1582"));
    VJAHR->setFocus();
    return;
  }
  lblMon->SetCaption(ToQString(MonthCaption(index, yearText)));
  const std::int16_t year = YearNumber(yearText);
  const int days = DaysInMonth(year, index + 1);
  const std::int16_t first = FirstCell(index, year);
  const std::array<std::string, kCellCount> texts = CellTexts(first, days);
  for (int cell = 0; cell < kCellCount; ++cell) {
    Label1[cell]->SetCaption(ToQString(texts[cell]));
  }
  MarkToday();
}

void FrmKalender::VJAHR_Change() {
  if (VJAHR->Text().size() == 4) {
    Command1[CurrentMonth]->Press();
  }
}

void FrmKalender::Command2_Click() {
  StepYear(-1);
}

void FrmKalender::Command3_Click() {
  StepYear(+1);
}

void FrmKalender::Command4_Click() {
  StepYear(-10);
}

void FrmKalender::Command5_Click() {
  StepYear(+10);
}

void FrmKalender::Clock_DayChange() {
  MarkToday();
}

// Today's cell of the month shown in yellow, every other cell in its column's colour.
void FrmKalender::MarkToday() {
  const DayNumber today = services_.Today();
  for (int cell = 0; cell < kCellCount; ++cell) {
    const bool isToday = IsTodayCell(Label1[cell]->Caption().toStdString(), CurrentMonth, today);
    Label1[cell]->SetBackColor(ToQColor(isToday ? kPaleYellow : ColumnColor(cell)));
  }
}

// Steps the year as the grid reads it: a fraction is first rounded to the whole year (halves to
// even). A step that would leave the 16-bit years is not made, so the caption and the grid never
// name different years. A text that is no number goes to the button of CurrentMonth, as a
// month click would: such a text holds no year from 1582 on (typing stops at four characters),
// so it is reported and the year box starts again from 1582.
void FrmKalender::StepYear(int years) {
  const std::optional<double> value = NumberOfText(VJAHR->Text().toStdString(), DecimalSeparator());
  if (!value) {
    Command1[CurrentMonth]->Press();
    return;
  }
  const std::int64_t year = std::int64_t{RoundToInt32(*value)} + years;
  if (year < kLowestYear || year > kHighestYear) {
    return;
  }
  VJAHR->SetText(ToQString(PlainText(year)));
}

}  // namespace bio
