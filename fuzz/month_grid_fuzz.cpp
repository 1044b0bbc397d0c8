// Any year text, any month index folded into 0..11, any day as today and any cell range. The
// months of a year must add up to the days between two New Year's days, each month must start in
// the cell after its predecessor's last day, and the grid must show each day once and today's
// day exactly when it lies in the shown month.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/month_grid.h"
#include "fuzz/fuzz_check.h"
#include "model/number_text.h"

namespace bio {
namespace {

void CheckCells(int first, int days) {
  const std::array<std::string, kCellCount> texts = CellTexts(first, days);
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::int64_t dayOfMonth = std::int64_t{cell} - first + 1;
    if (dayOfMonth >= 1 && dayOfMonth <= days) {
      BIO_FUZZ_CHECK(texts[cell] == " " + std::to_string(dayOfMonth));
    } else {
      BIO_FUZZ_CHECK(texts[cell].empty());
    }
  }
}

void CheckYear(std::int16_t year) {
  int daysInYear = 0;
  for (int index = 0; index < kMonthCount; ++index) {
    const std::int16_t days = DaysInMonth(year, index + 1);
    const std::int16_t first = FirstCell(index, year);
    BIO_FUZZ_CHECK(days >= 28 && days <= 31);
    BIO_FUZZ_CHECK(first >= 0 && first <= 6);
    BIO_FUZZ_CHECK(!MonthName(index).empty());
    daysInYear += days;
    if (index + 1 < kMonthCount) {
      BIO_FUZZ_CHECK(FirstCell(index + 1, year) == (first + days) % 7);
    } else if (year < INT16_MAX) {
      BIO_FUZZ_CHECK(FirstCell(0, static_cast<std::int16_t>(year + 1)) == (first + days) % 7);
    }
  }
  BIO_FUZZ_CHECK(daysInYear == DayNumberFromParts(year + 1, 1, 1) - DayNumberFromParts(year, 1, 1));
}

// The grid of one month as the calendar window fills it, with today's mark.
void CheckMonth(int index, std::int16_t year, DayNumber today) {
  const std::int16_t days = DaysInMonth(year, index + 1);
  const std::array<std::string, kCellCount> texts = CellTexts(FirstCell(index, year), days);
  int marked = 0;
  for (const std::string& text : texts) {
    if (IsTodayCell(text, index, today)) {
      ++marked;
      BIO_FUZZ_CHECK(NumericPrefix(text) == DayOfMonth(today));
    }
  }
  const bool shown = MonthOf(today) == index + 1 && DayOfMonth(today) <= days;
  BIO_FUZZ_CHECK(marked == (shown ? 1 : 0));
}

}  // namespace
}  // namespace bio

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bio;
  FuzzedDataProvider input(data, size);
  const int index = input.ConsumeIntegral<std::uint8_t>() % kMonthCount;
  const DayNumber today = input.ConsumeIntegralInRange(kFirstDay, kLastDay);
  const int first = input.ConsumeIntegralInRange(0, INT32_MAX);
  const int days = input.ConsumeIntegral<int>();
  const std::int16_t anyYear = input.ConsumeIntegral<std::int16_t>();
  const std::string yearBytes = input.ConsumeRemainingBytesAsString();
  const ExactText yearText(yearBytes);

  // The texts of the year box: any bytes, shown as typed.
  (void)YearInRange(yearText.view());
  BIO_FUZZ_CHECK(OutOfRangeText(yearText.view()).starts_with(yearText.view()));
  BIO_FUZZ_CHECK(MonthCaption(index, yearText.view()).starts_with(yearText.view()));
  BIO_FUZZ_CHECK(
      IsTodayCell(yearText.view(), index, today) ==
      (NumericPrefix(yearText.view()) == DayOfMonth(today) && MonthOf(today) == index + 1));

  const std::int16_t year = YearNumber(yearText.view());
  CheckYear(year);
  CheckYear(anyYear);
  CheckMonth(index, year, today);
  CheckMonth(index, anyYear, today);
  CheckCells(first, days);
  CheckCells(first % kCellCount, days % 64);
  return 0;
}
