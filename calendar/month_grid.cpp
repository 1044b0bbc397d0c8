#include "calendar/month_grid.h"

#include <cassert>

#include "model/number_text.h"

namespace bio {

bool YearInRange(std::string_view yearText) {
  return NumericPrefix(yearText) >= kFirstYear;
}

std::string OutOfRangeText(std::string_view yearText) {
  return std::string(yearText) + ": Außerhalb des Gültigkeitsbereich ab 15.10.1582";
}

std::string MonthCaption(int index, std::string_view yearText) {
  return std::string(yearText) + " " + std::string(MonthName(index));
}

std::int16_t YearNumber(std::string_view yearText) {
  return RoundToInt16(NumericPrefix(yearText));
}

std::int16_t FirstCell(int index, std::int16_t year) {
  assert(index >= 0 && index < kMonthCount);
  // Day numbers and weekdays hold for every 16-bit year, also beyond 9999 where the date texts end.
  return static_cast<std::int16_t>(WeekdayOf(DayNumberFromParts(year, index + 1, 1)) - 1);
}

std::array<std::string, kCellCount> CellTexts(int first, int days) {
  assert(first >= 0);
  std::array<std::string, kCellCount> texts;
  // Counted from first rather than up to first + days, which could overflow for a large count.
  for (int cell = first; cell < kCellCount && cell - first < days; ++cell) {
    texts[cell] = SignedText(static_cast<std::int16_t>(cell - first + 1));
  }
  return texts;
}

bool IsTodayCell(std::string_view cellText, int index, DayNumber today) {
  return NumericPrefix(cellText) == DayOfMonth(today) && index + 1 == MonthOf(today);
}

bool IsSundayCell(int cell) {
  return cell % kDaysPerWeek == 0;
}

bool IsWeekendCell(int cell) {
  return IsSundayCell(cell) || cell % kDaysPerWeek == kDaysPerWeek - 1;
}

}  // namespace bio
