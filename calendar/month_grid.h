// The calendar rules behind the calendar window's month grid.
//
// A month is shown in 6 rows of 7 day cells, Sunday first: cell k lies in row k / 7 and column
// k % 7, column 0 being Sunday and column 6 Saturday. Months are indexed 0 (January) to 11
// (December). The year comes from the year box as text; the window accepts years from 1582 on.
// The grid follows the proleptic Gregorian calendar for every 16-bit year; leap years and month
// lengths are the model's (model/date_text.h).
//
// Free of Qt, in a library of its own (bio_month_grid) that the calendar window and the
// month-grid fuzzer link.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/date_text.h"

namespace bio {

inline constexpr int kDaysPerWeek = 7;
inline constexpr int kCellCount = 6 * kDaysPerWeek;
inline constexpr int kMonthCount = 12;

// The first year of the Gregorian calendar; the grid accepts no earlier year.
inline constexpr std::int16_t kFirstYear = 1582;

inline constexpr std::array<std::string_view, kMonthCount> kMonthNames = {
    "Januar", "Februar", "März",      "April",   "Mai",      "Juni",
    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// "Januar" to "Dezember"; index 0 to 11.
constexpr std::string_view MonthName(int index) {
  return kMonthNames.at(static_cast<std::size_t>(index));
}

// False when the numeric value of the year text is below kFirstYear (a text without a number
// has the value 0).
bool YearInRange(std::string_view yearText);

// The message for a year text that is not YearInRange: the text as typed, then the reason.
std::string OutOfRangeText(std::string_view yearText);

// The year text, one blank and the month name ("2024 März").
std::string MonthCaption(int index, std::string_view yearText);

// The year as a number: NumericPrefix of the text rounded to 16 bits, so a text beyond 32767
// gives 32767.
std::int16_t YearNumber(std::string_view yearText);

// The cell of the first day of the month: 0 for a Sunday to 6 for a Saturday. Index 0 to 11;
// any 16-bit year.
std::int16_t FirstCell(int index, std::int16_t year);

// All cells' texts: SignedText(1) to SignedText(days) in cells first to first + days - 1, the
// empty text elsewhere. First is 0 or more; days that would fall beyond the last cell are left out.
std::array<std::string, kCellCount> CellTexts(int first, int days);

// True when the cell shows today: its number is today's day of the month and the month index is
// today's month. The year shown is deliberately not compared; empty cells are never today.
bool IsTodayCell(std::string_view cellText, int index, DayNumber today);

// Whether cell 0 to kCellCount - 1 lies in Sunday's column, the first; in a weekend column,
// Sunday's or Saturday's, the last.
bool IsSundayCell(int cell);
bool IsWeekendCell(int cell);

}  // namespace bio
