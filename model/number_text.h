// Numbers read from and written into the program's texts, and the integer conversions that
// every calculation uses: rounding halves to the even neighbour, division truncating towards zero,
// remainders with the sign of the dividend (the last two are C++'s own / and %).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bio {

// '0' to '9', whatever the locale.
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values beyond the type's
// range, and NaN, saturate at its nearest end (NaN gives 0), so no input is undefined.
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

// The number at the start of a text: leading blanks, an optional sign, digits and an optional
// full stop with further digits, read up to the first other character; 0 where there is none.
// No exponent, no radix prefix; a blank ends the number ("1 2" gives 1). Any length and any bytes
// are safe: a whole part too large for a double gives an infinity.
double NumericPrefix(std::string_view text);

// A whole text as a number in the user's locale: an optional leading sign, digits, and optionally
// the decimal separator followed by digits; blanks around it are ignored. Anything else fails,
// the empty text, group separators, exponents and numbers too large for a double included.
std::optional<double> NumberOfText(std::string_view text, std::string_view decimalSeparator);

// The shortest decimal text of a whole number ("1582", "-3").
std::string PlainText(std::int64_t number);

// PlainText with one leading blank for a non-negative number (" 5").
std::string SignedText(std::int16_t number);

// "#0.000": optional minus, at least one integer digit, the separator and three decimals,
// rounded half to even on the third decimal. A value that rounds to zero has no minus sign.
// Infinities and NaN are written as "inf", "-inf" and "nan".
std::string ValueText(double value, std::string_view decimalSeparator);

}  // namespace bio
