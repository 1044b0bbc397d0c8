/*
 * Checks the arithmetic and texts behind the calendar grid without opening a window. A month is
 * described by its first cell and its length; CellTexts turns these two into the texts of the
 * cells, and IsTodayCell then judges each text against today's date. The first cells are compared
 * with fixed tables and then chained from month to month over the whole 16-bit range of years. The
 * remaining tests cover the year as text: how it is read as a number, when it is accepted, and how
 * it appears in the message and the caption. Functions that take a month index count from 0, while
 * DaysInMonth counts from 1.
 */
#include "calendar/month_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/date_text.h"

namespace bio {
namespace {

constexpr std::array<std::int16_t, kMonthCount> kCommonYearDays = {31, 28, 31, 30, 31, 30,
                                                                   31, 31, 30, 31, 30, 31};
constexpr std::array<std::int16_t, kMonthCount> kLeapYearDays = {31, 29, 31, 30, 31, 30,
                                                                 31, 31, 30, 31, 30, 31};

// A whole year of the grid: the first cell and the length of every month, January first.
struct YearCase {
  const char* name;
  std::int16_t year;
  // Weekday column of each month's first day, 0 for Sunday to 6 for Saturday: 2024 begins with 1
  // because 1 January was a Monday.
  std::array<std::int16_t, kMonthCount> firstCells;
  std::array<std::int16_t, kMonthCount> days;
};

// October 1582 counts as a full month of 31 days: it starts in cell 5, and November in (5 + 31) %
// 7 = 1, so no days are dropped for the change of calendar.
TEST(MonthGridYearTest, EveryMonthStartsInItsWeekdayCellAndHasItsLength) {
  // First cells from an independent weekday computation (Zeller's congruence).
  const YearCase kCases[] = {
      {"First1582", 1582, {5, 1, 1, 4, 6, 2, 4, 0, 3, 5, 1, 3}, kCommonYearDays},
      {"Century1900NotLeap", 1900, {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6}, kCommonYearDays},
      {"Century2000Leap", 2000, {6, 2, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}, kLeapYearDays},
      {"Common2023", 2023, {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}, kCommonYearDays},
      {"Leap2024", 2024, {1, 4, 5, 1, 3, 6, 1, 4, 0, 2, 5, 0}, kLeapYearDays},
      {"FiveDigits10000", 10000, {6, 2, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}, kLeapYearDays},
      {"FiveDigits12345", 12345, {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6}, kCommonYearDays},
      {"Highest16Bit32767", 32767, {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}, kCommonYearDays},
  };
  for (const YearCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int index = 0; index < kMonthCount; ++index) {
      SCOPED_TRACE(MonthName(index));
      EXPECT_EQ(FirstCell(index, c.year), c.firstCells[index]);
      EXPECT_EQ(DaysInMonth(c.year, index + 1), c.days[index]);
    }
  }
}

// Stepping from month to month, the next month starts where the previous one's days end, and 1
// October 1582 was a Friday: together this pins every first cell from 1582 to the last 16-bit year,
// across the end of the day numbers' years at 9999.
TEST(MonthGridSweepTest, FirstCellsFollowOnFromMonthToMonthUpToTheLast16BitYear) {
  // Fixes the chain to a known weekday. Without it, first cells that were all wrong by the same
  // number of days would still follow on from each other.
  ASSERT_EQ(FirstCell(9, 1582), 5);
  int expectedFirst = FirstCell(0, kFirstYear);
  // The counter is an int because a 16-bit one could not go past 32767, and the loop would never
  // end.
  for (int year = kFirstYear; year <= std::numeric_limits<std::int16_t>::max(); ++year) {
    for (int index = 0; index < kMonthCount; ++index) {
      const auto year16 = static_cast<std::int16_t>(year);
      const int first = FirstCell(index, year16);
      ASSERT_EQ(first, expectedFirst) << "month " << index + 1 << " of " << year;
      // January 2024 starts in cell 1 and has 31 days, so February must start in (1 + 31) % 7 = 4,
      // a Thursday.
      expectedFirst = (first + DaysInMonth(year16, index + 1)) % 7;
    }
  }
}

// Years below 1582 never reach the grid, but no 16-bit year may break it.
TEST(MonthGridSweepTest, FirstCellsFollowOnForYearsBelow1582) {
  // The start is taken from FirstCell itself and proves nothing alone; the comparison after the
  // loop ties the chain to January 1582.
  int expectedFirst = FirstCell(0, std::numeric_limits<std::int16_t>::min());
  for (int year = std::numeric_limits<std::int16_t>::min(); year < kFirstYear; ++year) {
    for (int index = 0; index < kMonthCount; ++index) {
      const auto year16 = static_cast<std::int16_t>(year);
      const int first = FirstCell(index, year16);
      ASSERT_EQ(first, expectedFirst) << "month " << index + 1 << " of " << year;
      expectedFirst = (first + DaysInMonth(year16, index + 1)) % 7;
    }
  }
  EXPECT_EQ(expectedFirst, FirstCell(0, kFirstYear));
}

TEST(CellTextsTest, ThirtyOneDaysFromSaturdayFillCells6To36) {
  // 1 March 2025 was a Saturday.
  ASSERT_EQ(FirstCell(2, 2025), 6);
  const auto cells = CellTexts(FirstCell(2, 2025), DaysInMonth(2025, 3));
  for (int k = 0; k < kCellCount; ++k) {
    // Cell 6 holds day 1, so the day is k - 5 and cell 36 holds the 31st.
    const std::string expected = (k >= 6 && k <= 36) ? " " + std::to_string(k - 5) : "";
    EXPECT_EQ(cells[k], expected) << "cell " << k;
  }
}

TEST(CellTextsTest, FebruaryFromSundayFillsExactlyFourRows) {
  // 1 February 2015 was a Sunday.
  ASSERT_EQ(FirstCell(1, 2015), 0);
  const auto cells = CellTexts(FirstCell(1, 2015), DaysInMonth(2015, 2));
  EXPECT_EQ(cells[0], " 1");
  // Two-digit days get one leading blank as well; the texts are not padded to a common width.
  EXPECT_EQ(cells[9], " 10");
  EXPECT_EQ(cells[27], " 28");
  for (int k = 28; k < kCellCount; ++k) {
    EXPECT_EQ(cells[k], "") << "cell " << k;
  }
}

TEST(CellTextsTest, DaysBeyondTheLastCellAreLeftOut) {
  // Only cells 40 and 41 are left for 31 days. FirstCell yields at most 6, so a real month ends by
  // cell 36, and only a direct call gets here.
  const auto cells = CellTexts(40, 31);
  EXPECT_EQ(cells[39], "");
  EXPECT_EQ(cells[40], " 1");
  EXPECT_EQ(cells[41], " 2");
}

TEST(CellTextsTest, ExtremeCountsFillOnlyTheCellsThatExist) {
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  // In the first two rows the first cell plus the number of days does not fit in an int, so the
  // end of the month cannot be found by adding them. From cell 6 on there is room for 42 - 6 = 36
  // days.
  const struct {
    const char* name;
    int first;
    int days;
    int filled;  // cells first to first + filled - 1 hold " 1" on
  } kCases[] = {
      {"LargestCountFromSaturday", 6, kMaxInt, kCellCount - 6},
      {"LargestCountBeyondTheGrid", kMaxInt, kMaxInt, 0},
      {"NoDays", 3, 0, 0},
      {"SmallestCount", 3, std::numeric_limits<int>::min(), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto cells = CellTexts(c.first, c.days);
    for (int k = 0; k < kCellCount; ++k) {
      const bool filled = k >= c.first && k - c.first < c.filled;
      EXPECT_EQ(cells[k], filled ? " " + std::to_string(k - c.first + 1) : "") << "cell " << k;
    }
  }
}

// Two columns in six rows give twelve cells. Comparing the whole list catches a workday taken for
// a weekend as well as a missing one.
TEST(WeekendCellTest, SundayAndSaturdayColumnsAreTheWeekend) {
  std::vector<int> weekend;
  for (int k = 0; k < kCellCount; ++k) {
    if (IsWeekendCell(k)) {
      weekend.push_back(k);
    }
  }
  EXPECT_EQ(weekend, (std::vector<int>{0, 6, 7, 13, 14, 20, 21, 27, 28, 34, 35, 41}));
}

// The cells of a shown month that IsTodayCell marks.
std::vector<int> MarkedCells(int index, std::int16_t year, DayNumber today) {
  // Builds the texts from the same index that IsTodayCell gets, as for a month on display. The
  // year only shapes the texts; IsTodayCell is not told it.
  const auto cells = CellTexts(FirstCell(index, year), DaysInMonth(year, index + 1));
  std::vector<int> marked;
  for (int k = 0; k < kCellCount; ++k) {
    if (IsTodayCell(cells[k], index, today)) {
      marked.push_back(k);
    }
  }
  return marked;
}

// Only the shown year varies; today runs through 2024 in each case.
struct TodayCase {
  const char* name;
  std::int16_t shownYear;
};

// Every day of the leap year 2024 as today, shown in its own month of several years: exactly the
// cell with today's day of the month is marked (none where that day does not exist), and no cell
// of any other month.
TEST(TodayCellTest, MarksTodaysDayInTodaysMonthOfTheShownYear) {
  const TodayCase kCases[] = {
      {"SameYear2024", 2024},
      {"CommonYear2025", 2025},
      {"First1582", 1582},
      {"FiveDigits12024", 12024},
  };
  for (const TodayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::int16_t year = c.shownYear;
    for (DayNumber today = DayNumberFromParts(2024, 1, 1);
         today <= DayNumberFromParts(2024, 12, 31); ++today) {
      const int index = MonthOf(today) - 1;
      const int day = DayOfMonth(today);
      // For 15 March 2024 shown in 2024 this is cell 5 + 15 - 1 = 19. For 29 February shown in
      // 2025 the day exceeds the month's 28, so nothing may be marked.
      const std::vector<int> expected = day <= DaysInMonth(year, index + 1)
                                            ? std::vector<int>{FirstCell(index, year) + day - 1}
                                            : std::vector<int>{};
      EXPECT_EQ(MarkedCells(index, year, today), expected) << "today " << LongDateText(today);
      // Five months on, wrapping past December: index 10 becomes 3. It can never be today's own
      // month, since 5 is not a multiple of 12.
      const int otherIndex = (index + 5) % kMonthCount;
      EXPECT_EQ(MarkedCells(otherIndex, year, today), std::vector<int>{})
          << "today " << LongDateText(today) << ", month " << otherIndex + 1;
    }
  }
}

TEST(EmptyCellTest, EmptyAndBlankCellsAreNeverToday) {
  for (DayNumber today = DayNumberFromParts(2024, 1, 1); today <= DayNumberFromParts(2024, 12, 31);
       ++today) {
    // Passes today's own month, so the month cannot be what rules the cell out; the missing number
    // must do it.
    EXPECT_FALSE(IsTodayCell("", MonthOf(today) - 1, today));
    EXPECT_FALSE(IsTodayCell(" ", MonthOf(today) - 1, today));
  }
}

struct YearTextCase {
  const char* name;
  const char* text;
  bool inRange;
};

// The number at the start of the text decides, so "1600ab" passes. "1581.9" must fail although it
// rounds to 1582: the comparison is made before any rounding.
TEST(YearInRangeTest, AcceptsYearsFrom1582On) {
  const YearTextCase kCases[] = {
      {"OneBelow", "1581", false},
      {"First", "1582", true},
      {"Today", "2024", true},
      {"Letters", "abcd", false},
      {"Empty", "", false},
      {"ThreeDigits", "999", false},
      {"Negative", "-2024", false},
      {"FractionBelow", "1581.9", false},
      {"TrailingLetters", "1600ab", true},
      {"LeadingBlank", " 1600", true},
      {"FiveDigits", "10009", true},
  };
  for (const YearTextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(YearInRange(c.text), c.inRange);
  }
}

TEST(YearNumberTest, RoundsTheNumericPrefixTo16Bits) {
  EXPECT_EQ(YearNumber("2024"), 2024);
  EXPECT_EQ(YearNumber("1600ab"), 1600);
  EXPECT_EQ(YearNumber("abcd"), 0);
  // A half goes to the even neighbour, so this gives 1582, not 1583. The decimal separator here is
  // a full stop.
  EXPECT_EQ(YearNumber("1582.5"), 1582);
  EXPECT_EQ(YearNumber("10009"), 10009);
  // Values above the 16-bit range stop at its upper end and do not wrap round to a negative year.
  EXPECT_EQ(YearNumber("40000"), 32767);
}

// The text goes in unchanged, even when it is empty or no number, so the user sees what was typed.
TEST(MonthGridTextTest, OutOfRangeTextBeginsWithTheYearTextAsTyped) {
  EXPECT_EQ(OutOfRangeText("1581"), "1581: Außerhalb des Gültigkeitsbereich ab 15.10.1582");
  EXPECT_EQ(OutOfRangeText("abcd"), "abcd: Außerhalb des Gültigkeitsbereich ab 15.10.1582");
  EXPECT_EQ(OutOfRangeText(""), ": Außerhalb des Gültigkeitsbereich ab 15.10.1582");
}

TEST(MonthGridTextTest, CaptionIsYearTextBlankAndMonthName) {
  const std::array<const char*, kMonthCount> expected = {
      "2024 Januar",    "2024 Februar", "2024 März",     "2024 April",
      "2024 Mai",       "2024 Juni",    "2024 Juli",     "2024 August",
      "2024 September", "2024 Oktober", "2024 November", "2024 Dezember"};
  for (int index = 0; index < kMonthCount; ++index) {
    EXPECT_EQ(MonthCaption(index, "2024"), expected[index]);
  }
  // The caption repeats the year text and not the number read from it, so the letters stay.
  EXPECT_EQ(MonthCaption(0, "1600ab"), "1600ab Januar");
}

}  // namespace
}  // namespace bio
