// The calendar window: one month as a grid of 42 day labels inside Frame1, twelve month buttons
// and a year box with four stepping buttons. It shares nothing with the main window but the
// services it is handed (today's date, message boxes).
//
// The path of a user's action: the user types the fourth digit of a year into VJAHR.
// VJAHR_Change sees four characters and presses the month button of CurrentMonth from code.
// Command1_Click repaints the cell backgrounds, checks the year (a year before 1582 is reported
// and replaced by "1582", whose own Change then shows the month of 1582), writes the caption,
// fills the cells by the month-grid rules and marks today's day. The stepping buttons write the
// stepped year into VJAHR and so take the same path whenever the new text has four characters.
//
// While the window is open, a DayWatch tells it when the day turns; today's mark moves to the new
// day in the month shown, which stays.
//
// Start (Form_Load): the top-left corner of its monitor (the one the main window is on), the
// current year into VJAHR (which shows January), then the current month. Closing the window
// discards it with CurrentMonth.
#pragma once

#include <array>
#include <cstdint>

#include "calendar/month_grid.h"
#include "forms/form.h"
#include "services/day_watch.h"
#include "services/services.h"

namespace bio {

class FrmKalender : public Form {
  Q_OBJECT

 public:
  explicit FrmKalender(Services& services = SystemServices(), QWidget* parent = nullptr);

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void Command1_Click(int index);
  void VJAHR_Change();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void Clock_DayChange();

  void StepYear(int years);
  void MarkToday();

  std::array<Button*, kMonthCount> Command1{};
  std::array<Label*, kCellCount> Label1{};
  Services& services_;
  Label* const lblMon;
  Label* const Label2;
  TextBox* const VJAHR;
  Button* const Command2;
  Button* const Command3;
  Button* const Command4;
  Button* const Command5;

  DayWatch clock_{services_};

  // The month index 0 to 11 of the month button pressed last.
  std::int16_t CurrentMonth = 0;
};

}  // namespace bio
