/*
 * Checks the conversion between date texts, day numbers and calendar parts, with day 0 on
 * 30.12.1899. Fixed tables pin the accepted spellings and the edge cases, while long loops compare
 * the arithmetic with std::chrono. The Reference functions do the chrono side and use none of the
 * tested code. Reading and writing texts is limited to kFirstDay through kLastDay, whereas
 * WeekdayOf and DayNumberFromParts are also tried far outside that range.
 */
#include "model/date_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace bio {
namespace {

namespace chr = std::chrono;

// The standard library's calendar serves as the independent reference for our own arithmetic.
constexpr chr::sys_days kEpoch{chr::year{1899} / 12 / 30};

chr::year_month_day ReferenceDate(DayNumber day) {
  return chr::year_month_day{kEpoch + chr::days{day}};
}

// The inverse of ReferenceDate. Year and month must be valid for chrono, as the conversion to
// sys_days is otherwise unspecified.
DayNumber ReferenceDayNumber(int year, unsigned month, unsigned day) {
  const chr::sys_days date{chr::year{year} / chr::month{month} / chr::day{day}};
  return static_cast<DayNumber>((date - kEpoch).count());
}

// The format must take two unsigned values and then an int, in the order day, month, year. It
// arrives as a variable, so the compiler may not be able to check that.
std::string ReferenceText(const chr::year_month_day& date, const char* format) {
  char text[48];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  return text;
}

TEST(DateTextTest, RangeEndsAreTheFirstAndLastDayOfTheFourDigitYears) {
  EXPECT_EQ(kFirstDay, ReferenceDayNumber(1, 1, 1));
  EXPECT_EQ(kLastDay, ReferenceDayNumber(9999, 12, 31));
}

struct KnownDate {
  const char* name;
  const char* text;
  DayNumber day;
};

// 31.12.1899 is day 1, hence 2 for 01.01.1900. Gregorian rules also apply before 15.10.1582: the
// numbers run on into negative values without a calendar switch.
TEST(DateTextTest, KnownDatesHaveTheirDayNumbers) {
  const KnownDate kCases[] = {
      {"Epoch", "30.12.1899", 0},
      {"DayBeforeEpoch", "29.12.1899", -1},
      {"FirstOf1900Long", "01.01.1900", 2},
      {"FirstOf1900Short", "1.1.1900", 2},
      {"MixedWidths", "1.01.1900", 2},
      {"LeapDayOf2000", "29.02.2000", 36585},
      {"UnixEpoch", "01.01.1970", 25569},
      {"FirstGregorianDay", "15.10.1582", -115858},
      {"FirstSupported", "01.01.0001", kFirstDay},
      {"LastSupported", "31.12.9999", kLastDay},
  };
  for (const KnownDate& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsDateText(c.text));
    EXPECT_EQ(DayNumberOf(c.text), c.day);
  }
}

// Day and month take one or two digits, the year exactly four, with full stops between and nothing
// around them. DayNumberOf answers 0 for a bad text, which is also the number of 30.12.1899, so
// only IsDateText can tell the two apart.
TEST(DateTextTest, RejectsTextsThatAreNotStrictDates) {
  const struct {
    const char* name;
    // A view with an explicit length keeps the NUL of the TrailingNul row. Built from a plain char
    // pointer, it would end after 1.1.2000 and be a valid date.
    std::string_view text;
  } kCases[] = {
      {"Empty", ""},
      {"NoLeapDayIn1900", "29.02.1900"},
      {"NoLeapDayIn2023", "29.02.2023"},
      {"ThirtyFirstOfApril", "31.04.1999"},
      {"DayZero", "00.01.2000"},
      {"DayThirtyTwo", "32.01.2000"},
      {"MonthZero", "01.00.2000"},
      {"MonthThirteen", "01.13.2000"},
      {"YearZero", "01.01.0000"},
      {"TwoDigitYear", "1.1.00"},
      {"ThreeDigitYear", "1.1.999"},
      {"FiveDigitYear", "01.01.10000"},
      {"MissingYear", "1.1."},
      {"MissingYearAndStop", "1.1"},
      {"ThreeDigitDay", "001.01.2000"},
      {"ThreeDigitMonth", "01.001.2000"},
      {"LeadingBlank", " 1.1.2000"},
      {"TrailingBlank", "1.1.2000 "},
      {"InnerBlank", "1. 1.2000"},
      {"Slashes", "1/1/2000"},
      {"Hyphens", "2000-01-01"},
      {"Commas", "1,1,2000"},
      {"Letter", "a.1.2000"},
      {"EmptyDay", ".1.2000"},
      {"EmptyMonth", "1..2000"},
      {"SignedDay", "+1.1.2000"},
      {"NegativeYear", "1.1.-200"},
      {"TrailingStop", "1.1.2000."},
      {"TrailingNul", std::string_view("1.1.2000\0", 9)},
      {"HighBytes", "1.1.20\xc3\xa4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(IsDateText(c.text));
    EXPECT_EQ(DayNumberOf(c.text), 0);
  }
}

// The forms differ in the padding of day and month only. The year has four digits in both, so 999
// becomes 0999; with three digits the text could not be read back.
TEST(DateTextTest, WritesTheLongAndShortForms) {
  const struct {
    const char* name;
    DayNumber day;
    const char* longText;
    const char* shortText;
  } kCases[] = {
      {"FirstOf1900", 2, "01.01.1900", "1.1.1900"},
      {"Epoch", 0, "30.12.1899", "30.12.1899"},
      {"TwoDigitDayOneDigitMonth", 36585, "29.02.2000", "29.2.2000"},
      {"FirstSupported", kFirstDay, "01.01.0001", "1.1.0001"},
      {"LastSupported", kLastDay, "31.12.9999", "31.12.9999"},
      {"ThreeDigitYear", ReferenceDayNumber(999, 3, 7), "07.03.0999", "7.3.0999"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LongDateText(c.day), c.longText);
    EXPECT_EQ(ShortDateText(c.day), c.shortText);
  }
}

// One day below the range would be year 0, and one day above it would need a five-digit year;
// neither has a text that could be read back.
TEST(DateTextTest, DateTextsAreEmptyOutsideTheRange) {
  for (const DayNumber day : {INT_MIN, kFirstDay - 1, kLastDay + 1, kLastDay + 14, INT_MAX}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(LongDateText(day), "");
    EXPECT_EQ(ShortDateText(day), "");
  }
}

// Every supported day: both texts read back to the same day, the parts and the weekday agree with
// the standard library's calendar, and each day's weekday follows the previous one's.
TEST(DateTextTest, EverySupportedDayRoundTripsAndMatchesTheReferenceCalendar) {
  for (DayNumber day = kFirstDay; day <= kLastDay; ++day) {
    const chr::year_month_day date = ReferenceDate(day);
    const std::string longText = LongDateText(day);
    const std::string shortText = ShortDateText(day);
    ASSERT_EQ(longText, ReferenceText(date, "%02u.%02u.%04d")) << day;
    ASSERT_EQ(shortText, ReferenceText(date, "%u.%u.%04d")) << day;
    // Validity comes before the number, because a rejected text would also give 0 and pass for the
    // epoch day.
    ASSERT_TRUE(IsDateText(longText)) << longText;
    ASSERT_TRUE(IsDateText(shortText)) << shortText;
    ASSERT_EQ(DayNumberOf(longText), day) << longText;
    ASSERT_EQ(DayNumberOf(shortText), day) << shortText;
    ASSERT_EQ(DayOfMonth(day), static_cast<int>(static_cast<unsigned>(date.day()))) << day;
    ASSERT_EQ(MonthOf(day), static_cast<int>(static_cast<unsigned>(date.month()))) << day;
    ASSERT_EQ(YearOf(day), static_cast<int>(date.year())) << day;
    // c_encoding counts from Sunday = 0, WeekdayOf from Sunday = 1.
    ASSERT_EQ(WeekdayOf(day),
              static_cast<int>(chr::weekday{kEpoch + chr::days{day}}.c_encoding()) + 1)
        << day;
    // After Saturday the count wraps: 7 % 7 + 1 = 1, while 3 % 7 + 1 = 4.
    if (day > kFirstDay) {
      ASSERT_EQ(WeekdayOf(day), WeekdayOf(day - 1) % 7 + 1) << day;
    }
  }
}

// Day 1 is a Sunday, so the weekday is the day number modulo 7, with 7 in place of 0. Negative
// days need a remainder that is not negative: -1 gives 6, where the % of C++ would give -1.
TEST(DateTextTest, WeekdaysCountFromSunday) {
  const struct {
    const char* name;
    DayNumber day;
    int weekday;
  } kCases[] = {
      {"EpochWasASaturday", 0, 7},
      {"FirstOf1900WasAMonday", 2, 2},
      {"DayOneWasASunday", 1, 1},
      {"DayBeforeEpochWasAFriday", -1, 6},
      {"LowestDayNumberIsLikeDayFive", INT_MIN, 5},  // INT_MIN = 5 (mod 7), a Thursday
      {"HighestDayNumberIsLikeDayOne", INT_MAX, 1},  // INT_MAX = 1 (mod 7), a Sunday
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WeekdayOf(c.day), c.weekday);
  }
}

// The calendar asks for the first of every month of any 16-bit year.
TEST(DateTextTest, DayNumberFromPartsMatchesTheReferenceForEverySixteenBitYear) {
  // -32768 is missing because std::chrono::year is only guaranteed to hold -32767 to 32767, so
  // there would be no reference for it.
  for (int year = -32767; year <= 32767; ++year) {
    for (unsigned month = 1; month <= 12; ++month) {
      ASSERT_EQ(DayNumberFromParts(year, static_cast<int>(month), 1),
                ReferenceDayNumber(year, month, 1))
          << year << "-" << month;
    }
  }
}

// The day is added to the start of the month without a check: February 2000 has 29 days, so its
// day 30 is 1 March, and day 0 is the last day of the month before. A result too large for
// DayNumber stops at the limit of the type instead of wrapping around.
TEST(DateTextTest, DayNumberFromPartsCountsOnPastTheMonthAndSaturates) {
  EXPECT_EQ(DayNumberFromParts(2000, 2, 30), DayNumberOf("01.03.2000"));
  EXPECT_EQ(DayNumberFromParts(1900, 1, 0), DayNumberOf("31.12.1899"));
  EXPECT_EQ(DayNumberFromParts(INT_MAX, 12, 31), INT_MAX);
  EXPECT_EQ(DayNumberFromParts(INT_MIN, 1, 1), INT_MIN);
}

struct LeapCase {
  const char* name;
  std::int16_t year;
  std::int16_t februaryDays;
};

// A year divisible by 4 is a leap year, except a century that 400 does not divide: 1900 % 400 =
// 300 gives 28 days, 2000 % 400 = 0 gives 29. Years above 9999 follow the same rule, although they
// have no date text.
TEST(LeapYearTest, FebruaryFollowsTheGregorianRule) {
  const LeapCase kCases[] = {
      {"First1582", 1582, 28},
      {"DivisibleBy400_1600", 1600, 29},
      {"Century1700", 1700, 28},
      {"Century1900", 1900, 28},
      {"DivisibleBy400_2000", 2000, 29},
      {"Odd2023", 2023, 28},
      {"DivisibleBy4_2024", 2024, 29},
      {"Even2026", 2026, 28},
      {"Century2100", 2100, 28},
      {"DivisibleBy400_2400", 2400, 29},
      {"FiveDigitCentury10100", 10100, 28},
      {"FiveDigitDivisibleBy400_32000", 32000, 29},
  };
  for (const LeapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DaysInMonth(c.year, 2), c.februaryDays);
  }
}

}  // namespace
}  // namespace bio
