// Any bytes as a date text and as a number text, and numbers taken from those bytes as day
// numbers and values. Each function is compared with a plain reference written here, and the
// date texts must round-trip.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "model/date_text.h"
#include "model/number_text.h"

namespace bio {
namespace {

// An empty text passes, so callers that need at least one digit test the length themselves, as
// ReferenceDate does.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// The month must be 1 to 12 because it indexes the table unchecked. February has 28 days in 1900
// (divisible by 100 but not 400) and 29 in 2000.
int ReferenceDaysInMonth(int year, int month) {
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return days[month - 1];
}

struct Date {
  int day;
  int month;
  int year;
};

// "d.m.yyyy" read by splitting at the full stops.
std::optional<Date> ReferenceDate(std::string_view text) {
  const std::size_t first = text.find('.');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view day = text.substr(0, first);
  const std::string_view month = text.substr(first + 1, second - first - 1);
  const std::string_view year = text.substr(second + 1);
  // The length limits also keep the atoi calls below within int, since no part exceeds four
  // digits.
  if (day.empty() || day.size() > 2 || month.empty() || month.size() > 2 || year.size() != 4 ||
      !AllDigits(day) || !AllDigits(month) || !AllDigits(year)) {
    return std::nullopt;
  }
  const Date date{std::atoi(std::string(day).c_str()), std::atoi(std::string(month).c_str()),
                  std::atoi(std::string(year).c_str())};
  // The month range is tested before the day because ReferenceDaysInMonth may only be called with
  // a valid month; the short-circuit keeps that order.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > ReferenceDaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

// Takes the text to a day number, compares the parts read back from it, then formats the number
// and reads that text again. A text that is no date must give 0.
void CheckDateText(std::string_view text) {
  const std::optional<Date> date = ReferenceDate(text);
  BIO_FUZZ_CHECK(IsDateText(text) == date.has_value());
  const DayNumber day = DayNumberOf(text);
  if (!date) {
    BIO_FUZZ_CHECK(day == 0);
    return;
  }
  BIO_FUZZ_CHECK(day >= kFirstDay && day <= kLastDay);
  BIO_FUZZ_CHECK(DayOfMonth(day) == date->day);
  BIO_FUZZ_CHECK(MonthOf(day) == date->month);
  BIO_FUZZ_CHECK(YearOf(day) == date->year);

  char expected[16];
  std::snprintf(expected, sizeof expected, "%02d.%02d.%04d", date->day, date->month, date->year);
  const std::string longText = LongDateText(day);
  BIO_FUZZ_CHECK(longText == expected);
  BIO_FUZZ_CHECK(IsDateText(longText));
  BIO_FUZZ_CHECK(DayNumberOf(longText) == day);
  // The short form drops the leading zeros of day and month but keeps four year digits:
  // "01.02.1980" becomes "1.2.1980".
  std::snprintf(expected, sizeof expected, "%d.%d.%04d", date->day, date->month, date->year);
  BIO_FUZZ_CHECK(ShortDateText(day) == expected);
}

// Accepts any day number. The parts must stay in their ranges even for days that have no text; the
// year and the round trip are checked only from kFirstDay to kLastDay.
void CheckDayNumber(DayNumber day) {
  const std::string longText = LongDateText(day);
  const std::string shortText = ShortDateText(day);
  const std::int16_t dayOfMonth = DayOfMonth(day);
  const std::int16_t month = MonthOf(day);
  const std::int16_t year = YearOf(day);
  const std::int16_t weekday = WeekdayOf(day);
  BIO_FUZZ_CHECK(dayOfMonth >= 1 && dayOfMonth <= 31);
  BIO_FUZZ_CHECK(month >= 1 && month <= 12);
  BIO_FUZZ_CHECK(weekday >= 1 && weekday <= 7);
  // The largest day number has no successor to compare. For the others the weekday cycles from 7
  // back to 1: 7 % 7 + 1 = 1.
  if (day < std::numeric_limits<DayNumber>::max()) {
    BIO_FUZZ_CHECK(WeekdayOf(day + 1) == weekday % 7 + 1);
  }
  if (day < kFirstDay || day > kLastDay) {
    BIO_FUZZ_CHECK(longText.empty() && shortText.empty());
    return;
  }
  BIO_FUZZ_CHECK(year >= 1 && year <= 9999);
  BIO_FUZZ_CHECK(DayNumberFromParts(year, month, dayOfMonth) == day);
  BIO_FUZZ_CHECK(longText.size() == 10);
  BIO_FUZZ_CHECK(IsDateText(longText) && DayNumberOf(longText) == day);
  BIO_FUZZ_CHECK(shortText.size() >= 8 && shortText.size() <= 10);
  BIO_FUZZ_CHECK(IsDateText(shortText) && DayNumberOf(shortText) == day);
}

// Reads "[-]digits.digits" from plain parts; strtod is exact for any number of digits.
double ReferenceValue(bool negative, std::string_view intDigits, std::string_view fracDigits) {
  // Missing digits become "0", so a lone "-" reads as "-0.0", which compares equal to 0. The full
  // stop is the decimal point strtod expects in the C locale, which a program starts in.
  std::string number = negative ? "-" : "";
  number.append(intDigits.empty() ? "0" : intDigits);
  number.push_back('.');
  number.append(fracDigits.empty() ? "0" : fracDigits);
  return std::strtod(number.c_str(), nullptr);
}

// Cuts the leading digits off rest and returns them, possibly empty; the result views the same
// bytes as rest.
std::string_view TakeDigits(std::string_view& rest) {
  std::size_t count = 0;
  while (count < rest.size() && IsDigit(rest[count])) {
    ++count;
  }
  const std::string_view digits = rest.substr(0, count);
  rest.remove_prefix(count);
  return digits;
}

// Takes at most one sign. In "+-5" the minus stays in rest, so no digits follow and the number
// reads as 0.
bool TakeSign(std::string_view& rest) {
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+')) {
    rest.remove_prefix(1);
  }
  return negative;
}

// Never fails: whatever follows the number is ignored and missing digits count as 0. " -12.5abc"
// gives -12.5, ".5" gives 0.5 and "abc" gives 0.
double ReferenceNumericPrefix(std::string_view rest) {
  while (rest.starts_with(' ')) {
    rest.remove_prefix(1);
  }
  const bool negative = TakeSign(rest);
  const std::string_view intDigits = TakeDigits(rest);
  std::string_view fracDigits;
  if (rest.starts_with('.')) {
    rest.remove_prefix(1);
    fracDigits = TakeDigits(rest);
  }
  return ReferenceValue(negative, intDigits, fracDigits);
}

// Stricter than ReferenceNumericPrefix: the whole text must be the number, with digits before the
// separator and, if there is one, after it. With a comma " -1,5 " gives -1.5, while ",5", "1," and
// "1,5x" give nothing.
std::optional<double> ReferenceNumberOfText(std::string_view rest, std::string_view separator) {
  while (rest.starts_with(' ')) {
    rest.remove_prefix(1);
  }
  while (rest.ends_with(' ')) {
    rest.remove_suffix(1);
  }
  const bool negative = TakeSign(rest);
  const std::string_view intDigits = TakeDigits(rest);
  std::string_view fracDigits;
  if (rest.starts_with(separator)) {
    rest.remove_prefix(separator.size());
    fracDigits = TakeDigits(rest);
    if (fracDigits.empty()) {
      return std::nullopt;
    }
  }
  if (intDigits.empty() || !rest.empty()) {
    return std::nullopt;
  }
  const double value = ReferenceValue(negative, intDigits, fracDigits);
  // Enough digits make strtod return infinity, which counts as no number here, although
  // ReferenceNumericPrefix passes it on.
  if (std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

// Characters that cannot continue a number wherever it stopped: no blank, sign, digit or full
// stop. The letters are those of exponents, radix prefixes and "inf"/"nan".
constexpr char kNumberEndBytes[] = "\0\t\n,;xXeEpPiInNa/\x7f\xc3\xff";
// The length is given explicitly because the first byte is a NUL, at which a view built from the
// pointer alone would end. The - 1 drops the literal's closing NUL.
constexpr std::string_view kNumberEnds(kNumberEndBytes, sizeof kNumberEndBytes - 1);

void CheckNumberText(std::string_view text) {
  const double prefix = NumericPrefix(text);
  BIO_FUZZ_CHECK(prefix == ReferenceNumericPrefix(text));
  // A number must stop at each of these bytes even with more digits behind it: "12" becomes
  // "12;12" and must still read as 12.
  for (char end : kNumberEnds) {
    const std::string longer = std::string(text) + end + std::string(text);
    BIO_FUZZ_CHECK(NumericPrefix(ExactText(longer).view()) == prefix);
  }
  for (std::string_view separator : {",", "."}) {
    const std::optional<double> number = NumberOfText(text, separator);
    const std::optional<double> expected = ReferenceNumberOfText(text, separator);
    BIO_FUZZ_CHECK(number.has_value() == expected.has_value());
    BIO_FUZZ_CHECK(!number || *number == *expected);
  }
  // A whole number with a full stop reads the same as the number at the start of the text.
  const std::optional<double> whole = NumberOfText(text, ".");
  BIO_FUZZ_CHECK(!whole || *whole == prefix);
}

// "%.3f" rounds the exact binary value half to even, as ValueText must.
std::string ReferenceValueText(double value, std::string_view separator) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  char buffer[400];
  // 0.0625 is exact in binary and lies halfway, so it gives "0.062". The buffer suffices: the
  // largest double has 309 digits before the point.
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  // A negative value that rounds to zero loses its sign: -0.0004 prints as "-0.000" and becomes
  // "0.000".
  if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) {
    text.erase(0, 1);
  }
  const std::size_t point = text.find('.');
  return text.substr(0, point) + std::string(separator) + text.substr(point + 1);
}

template <typename Int>
Int ReferenceRound(double value) {
  // NaN fails both limit comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
  // Clamping comes before the cast, which is undefined outside the range of Int. For 16 bits 40000
  // gives 32767, and infinities end at the limits too.
  if (rounded <= std::numeric_limits<Int>::min()) {
    return std::numeric_limits<Int>::min();
  }
  if (rounded >= std::numeric_limits<Int>::max()) {
    return std::numeric_limits<Int>::max();
  }
  return static_cast<Int>(rounded);
}

void CheckValue(double value) {
  for (std::string_view separator : {",", "."}) {
    BIO_FUZZ_CHECK(ValueText(value, separator) == ReferenceValueText(value, separator));
  }
  BIO_FUZZ_CHECK(RoundToInt16(value) == ReferenceRound<std::int16_t>(value));
  BIO_FUZZ_CHECK(RoundToInt32(value) == ReferenceRound<std::int32_t>(value));
}

}  // namespace
}  // namespace bio

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bio;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDateText(text);
  CheckNumberText(text);
  CheckValue(NumericPrefix(text));

  // The first bytes also serve as a double and as a day number, raw and folded into the range.
  if (size >= sizeof(double)) {
    double value;
    // Copied because data need not be aligned for a double. The bits may form a NaN or an
    // infinity, which the references handle.
    std::memcpy(&value, data, sizeof value);
    CheckValue(value);
  }
  if (size >= sizeof(std::uint32_t)) {
    std::uint32_t bits;
    std::memcpy(&bits, data, sizeof bits);
    CheckDayNumber(static_cast<DayNumber>(bits));
    // Both ends count, hence the + 1: remainder 0 gives kFirstDay and kDays - 1 gives kLastDay.
    // Raw 32-bit values seldom fall in this range, so the folded call is what regularly exercises
    // the date texts.
    constexpr std::uint32_t kDays = kLastDay - kFirstDay + 1;
    CheckDayNumber(static_cast<DayNumber>(kFirstDay + static_cast<std::int64_t>(bits % kDays)));
  }
  return 0;
}
