#include "model/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace bio {
namespace {

template <typename Int>
Int RoundHalfEven(double value) {
  constexpr Int kMin = std::numeric_limits<Int>::min();
  constexpr Int kMax = std::numeric_limits<Int>::max();
  if (std::isnan(value)) {
    return 0;
  }
  if (value <= kMin) {
    return kMin;
  }
  if (value >= kMax) {
    return kMax;
  }
  // The default rounding mode, which the program never changes, takes halves to even.
  return static_cast<Int>(std::nearbyint(value));
}

std::string_view ReadDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) {
    ++pos;
  }
  return text.substr(start, pos - start);
}

bool ReadSign(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    // A plus is consumed too but reports false, just like a missing sign.
    return text[pos++] == '-';
  }
  return false;
}

// The value of the digits intDigits.fracDigits, correctly rounded and independent of the C
// locale. Either part may be empty or arbitrarily long; a value beyond double's range is
// infinite, one below its smallest step is 0. Zero is never negative.
double DecimalValue(std::string_view intDigits, std::string_view fracDigits, bool negative) {
  const std::string number = std::string(intDigits.empty() ? "0" : intDigits) + '.' +
                             std::string(fracDigits.empty() ? "0" : fracDigits);

  double magnitude = 0.0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), magnitude);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Without an exponent only a whole part can overflow; a pure fraction can only underflow.
    const bool overflow = intDigits.find_first_not_of('0') != std::string_view::npos;
    magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative && magnitude != 0.0 ? -magnitude : magnitude;
}

}  // namespace

std::int16_t RoundToInt16(double value) {
  return RoundHalfEven<std::int16_t>(value);
}

std::int32_t RoundToInt32(double value) {
  return RoundHalfEven<std::int32_t>(value);
}

double NumericPrefix(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') {
    ++pos;
  }
  const bool negative = ReadSign(text, pos);
  const std::string_view intDigits = ReadDigits(text, pos);
  std::string_view fracDigits;
  // The whole part may be missing: "-.5x" gives -0.5, and a lone "." gives 0.
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fracDigits = ReadDigits(text, pos);
  }
  return DecimalValue(intDigits, fracDigits, negative);
}

std::optional<double> NumberOfText(std::string_view text, std::string_view decimalSeparator) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);

  std::size_t pos = 0;
  const bool negative = ReadSign(text, pos);
  const std::string_view intDigits = ReadDigits(text, pos);
  // Stricter than NumericPrefix: a digit must precede the separator, so ",5" fails.
  if (intDigits.empty()) {
    return std::nullopt;
  }
  std::string_view fracDigits;
  // The separator may be several bytes long in UTF-8, hence the comparison and the skip by its
  // size. An empty one would match anywhere, so it is ruled out and only whole numbers pass.
  if (!decimalSeparator.empty() && text.substr(pos).starts_with(decimalSeparator)) {
    pos += decimalSeparator.size();
    fracDigits = ReadDigits(text, pos);
    if (fracDigits.empty()) {
      return std::nullopt;
    }
  }
  if (pos != text.size()) {
    return std::nullopt;
  }
  const double value = DecimalValue(intDigits, fracDigits, negative);
  if (std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

std::string PlainText(std::int64_t number) {
  return std::to_string(number);
}

std::string SignedText(std::int16_t number) {
  return (number < 0 ? "" : " ") + PlainText(number);
}

std::string ValueText(double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  // Enough for the largest double written out in full: 309 digits, sign, point, three decimals.
  std::array<char, 320> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::fixed, 3);
  std::string_view digits(buffer.data(), written.ptr - buffer.data());
  // -0.0004 is formatted as "-0.000"; with no digit from 1 to 9 left, the minus goes. -0.0006
  // becomes "-0.001" and keeps it.
  if (digits.starts_with('-') && digits.find_first_of("123456789") == std::string_view::npos) {
    digits.remove_prefix(1);
  }
  // With three decimals requested there is always a full stop to find; for a comma, "-0.500"
  // becomes "-0,500".
  const std::size_t point = digits.find('.');
  std::string text(digits.substr(0, point));
  text.append(decimalSeparator);
  text.append(digits.substr(point + 1));
  return text;
}

}  // namespace bio
