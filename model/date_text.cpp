#include "model/date_text.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <limits>
#include <optional>

#include "model/number_text.h"

namespace bio {
namespace {

// Hinnant's days_from_civil / civil_from_days, counted from 01.01.1970 in 64 bits so that any
// int year stays defined. The epoch moves to 30.12.1899 at the edges.
constexpr std::int64_t kEpochFromUnix = -25569;  // 30.12.1899 is 25569 days before 01.01.1970

struct Civil {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

constexpr std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // January and February count towards the previous year, so a leap day is the last day of a
  // counted year and shifts no month after it.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so a negative year is lowered first to round down: year -1
  // gives -400 / 400 = -1 and yearOfEra 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;  // 0 to 399
  // Days before the month, counted from March: 1 March gives (0 + 2) / 5 = 0, 1 April (153 + 2) /
  // 5 = 31.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

constexpr Civil CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;  // 0 to 146096
  // Leap days are taken out before dividing by 365. Day 1460, the 29 February that ends the fourth
  // year, gives 1459 / 365 = 3; undiminished it would give 4, the next year.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr Civil CivilOf(DayNumber day) {
  return CivilFromDays(std::int64_t{day} + kEpochFromUnix);
}

// The build stops here if the epoch or the range ends in the header no longer agree with the
// arithmetic.
static_assert(DaysFromCivil(1899, 12, 30) == kEpochFromUnix);
static_assert(DaysFromCivil(1, 1, 1) - kEpochFromUnix == kFirstDay);
static_assert(DaysFromCivil(9999, 12, 31) - kEpochFromUnix == kLastDay);

// Reads minDigits to maxDigits decimal digits at pos and advances it; -1 when there are too few.
// At most four digits, so the value cannot overflow.
int ReadNumber(std::string_view text, std::size_t& pos, int minDigits, int maxDigits) {
  int value = 0;
  int count = 0;
  // Surplus digits stay unread and make the next step fail: "123.1.2000" yields day 12, then finds
  // "3" where a full stop must be.
  while (count < maxDigits && pos < text.size() && IsDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  return count >= minDigits ? value : -1;
}

bool ReadFullStop(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '.') {
    return false;
  }
  ++pos;
  return true;
}

// The day number of a "d.m.yyyy" text naming an existing date from the year 0001 on. The fields
// are read in turn; a field or full stop missing fails one of the checks at the end.
std::optional<DayNumber> ParsedDayNumber(std::string_view text) {
  std::size_t pos = 0;
  const int day = ReadNumber(text, pos, 1, 2);
  const bool dayEnds = ReadFullStop(text, pos);
  const int month = ReadNumber(text, pos, 1, 2);
  const bool monthEnds = ReadFullStop(text, pos);
  const int year = ReadNumber(text, pos, 4, 4);
  if (!dayEnds || !monthEnds || pos != text.size() || year < 1 || month < 1 || month > 12 ||
      day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return DayNumberFromParts(year, month, day);
}

bool InRange(DayNumber day) {
  return day >= kFirstDay && day <= kLastDay;
}

// "dd.mm.yyyy" where `padded`, else "d.m.yyyy".
std::string DateText(DayNumber day, bool padded) {
  if (!InRange(day)) {
    return {};
  }
  const Civil civil = CivilOf(day);
  char text[sizeof "dd.mm.yyyy"];
  std::snprintf(text, sizeof text, padded ? "%02d.%02d.%04d" : "%d.%d.%04d", civil.day, civil.month,
                static_cast<int>(civil.year));
  return text;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  assert(month >= 1 && month <= 12);
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDateText(std::string_view text) {
  return ParsedDayNumber(text).has_value();
}

DayNumber DayNumberOf(std::string_view text) {
  return ParsedDayNumber(text).value_or(0);
}

std::string LongDateText(DayNumber day) {
  return DateText(day, true);
}

std::string ShortDateText(DayNumber day) {
  return DateText(day, false);
}

std::int16_t DayOfMonth(DayNumber day) {
  return static_cast<std::int16_t>(CivilOf(day).day);
}

std::int16_t MonthOf(DayNumber day) {
  return static_cast<std::int16_t>(CivilOf(day).month);
}

std::int16_t YearOf(DayNumber day) {
  return static_cast<std::int16_t>(CivilOf(day).year);
}

DayNumber DayNumberFromParts(int year, int month, int day) {
  const std::int64_t days = DaysFromCivil(year, month, day) - kEpochFromUnix;
  return static_cast<DayNumber>(std::clamp<std::int64_t>(
      days, std::numeric_limits<DayNumber>::min(), std::numeric_limits<DayNumber>::max()));
}

std::int16_t WeekdayOf(DayNumber day) {
  // Day 0, 30.12.1899, was a Saturday (7); day 1 a Sunday (1).
  const int sinceSaturday = (day % 7 + 7) % 7;
  // Day 2, a Monday, gives (2 + 6) % 7 + 1 = 2. Day -1 has sinceSaturday 6 and gives 6, a Friday.
  return static_cast<std::int16_t>((sinceSaturday + 6) % 7 + 1);
}

}  // namespace bio
