/*
 * Checks rounding to integers, two ways of reading numbers and the writing of integers and
 * decimals. NumericPrefix is lenient: it takes what it can from the start of a text, knows the
 * full stop alone and falls back to 0. NumberOfText is strict: the whole text must be a number
 * with the given separator, otherwise the optional is empty. ValueText writes with a separator of
 * the same kind. EXPECT_EQ compares doubles exactly here, so readings must be correctly rounded.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace bio {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rounding goes to the nearest integer, with halves to the even one: 2.5 gives 2 and 3.5 gives 4.
// Values beyond the type stop at its limit, and NaN gives 0, since C++ leaves converting such
// doubles to an integer undefined. 32767.5 rounds to 32768, which fits 32 bits but becomes 32767
// in 16.
TEST(RoundingTest, RoundsHalvesToEvenAndSaturates) {
  const struct {
    const char* name;
    double value;
    std::int16_t int16;
    std::int32_t int32;
  } kCases[] = {
      {"HalfDownToEven", 2.5, 2, 2},
      {"HalfUpToEven", 3.5, 4, 4},
      {"NegativeHalfUpToEven", -2.5, -2, -2},
      {"NegativeHalfDownToEven", -3.5, -4, -4},
      {"HalfToZero", 0.5, 0, 0},
      {"NegativeHalfToZero", -0.5, 0, 0},
      {"OneAndAHalf", 1.5, 2, 2},
      {"JustBelowHalf", 2.4999999, 2, 2},
      {"JustAboveHalf", 2.5000001, 3, 3},
      {"NegativeAboveHalf", -2.6, -3, -3},
      {"Whole", -7.0, -7, -7},
      {"Int16TopHalf", 32766.5, 32766, 32766},
      {"Int16BeyondTop", 32767.5, 32767, 32768},
      {"Int16BeyondBottom", -32768.6, -32768, -32769},
      {"Int32TopHalf", 2147483646.5, 32767, 2147483646},
      {"Int32BeyondTop", 2147483647.5, 32767, 2147483647},
      {"Int32BeyondBottom", -2147483649.0, -32768, -2147483647 - 1},
      {"Huge", 1e300, 32767, 2147483647},
      {"HugeNegative", -1e300, -32768, -2147483647 - 1},
      {"Infinity", kInf, 32767, 2147483647},
      {"NegativeInfinity", -kInf, -32768, -2147483647 - 1},
      {"NaN", kNaN, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundToInt16(c.value), c.int16);
    EXPECT_EQ(RoundToInt32(c.value), c.int32);
  }
}

// Blanks, one sign, then digits with at most one full stop are read, and the first other character
// ends the number: 1.5.3 gives 1.5. One digit on either side of the stop is enough. A result of 0
// may therefore mean zero or no number at all.
TEST(NumericPrefixTest, ReadsTheNumberAtTheStart) {
  const struct {
    const char* name;
    // Some rows split their literal because an escape takes in the digits after it: \0 followed by
    // 3 would become one octal character, and \xff would swallow the 12.
    std::string_view text;
    double value;
  } kCases[] = {
      {"TrailingLetters", "15ab", 15},
      {"Empty", "", 0},
      {"Letters", "abc", 0},
      {"Year", "1582", 1582},
      {"LeadingBlanks", "   42", 42},
      {"DayCell", " 31", 31},
      {"LeadingZeros", "0012", 12},
      {"NegativeFraction", "-3.25x", -3.25},
      {"PlusSign", "+7", 7},
      {"BlankEndsTheNumber", "1 2", 1},
      {"SecondFullStopEnds", "1.5.3", 1.5},
      {"FractionOnly", ".5", 0.5},
      {"TrailingFullStop", "5.", 5},
      {"SignOnly", "-", 0},
      {"SignAndFullStop", "-.", 0},
      {"BlankAfterSign", "- 5", 0},
      {"NoExponent", "1e3", 1},
      {"NoRadixPrefix", "0x1A", 0},
      {"CommaEnds", "1,5", 1},
      {"TabIsNoBlank", "\t5", 0},
      {"EmbeddedNul",
       std::string_view("12\0"
                        "3",
                        4),
       12},
      {"HighByteFirst",
       "\xff"
       "12",
       0},
      {"ShortestDecimal", "0.1", 0.1},
      {"CorrectlyRounded", "123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NumericPrefix(c.text), c.value);
  }
}

// -0.0 == 0.0 holds, so EXPECT_EQ could not see a leftover sign; signbit can.
TEST(NumericPrefixTest, NegativeZeroIsZero) {
  EXPECT_FALSE(std::signbit(NumericPrefix("-0")));
  EXPECT_FALSE(std::signbit(NumericPrefix("-0.000")));
}

// Overflow gives infinity with the sign of the text, underflow gives 0, so the two out-of-range
// cases must be told apart. Length alone decides nothing: 1000 leading zeros before a 7 still give
// 7, and a 1 after 1000 decimal zeros leaves 2 unchanged.
TEST(NumericPrefixTest, LongTextsNeitherOverflowNorLoseTheValue) {
  const std::string nines(1000, '9');
  EXPECT_EQ(NumericPrefix(nines), kInf);
  EXPECT_EQ(NumericPrefix("-" + nines), -kInf);
  EXPECT_EQ(NumericPrefix("1" + std::string(308, '0')), 1e308);
  EXPECT_EQ(NumericPrefix(std::string(1000, '0') + "7"), 7);
  EXPECT_EQ(NumericPrefix("0." + std::string(300, '0') + "1"), 1e-301);
  EXPECT_EQ(NumericPrefix("0." + std::string(1000, '0') + "1"), 0);
  EXPECT_EQ(NumericPrefix("2." + std::string(1000, '0') + "1"), 2);
}

TEST(NumberOfTextTest, ReadsWholeNumbersWithEitherSeparator) {
  // Declared before the table because a row holds only a view of it; a temporary string would be
  // gone when the loop reads the view.
  const std::string longFraction = "0," + std::string(500, '3');
  const struct {
    const char* name;
    std::string_view text;
    std::string_view separator;
    double value;
  } kCases[] = {
      {"Year", "1582", ",", 1582},
      {"BlanksAround", "  1582  ", ",", 1582},
      {"Negative", "-3", ",", -3},
      {"Plus", "+3", ".", 3},
      {"CommaFraction", "12,5", ",", 12.5},
      {"FullStopFraction", "12.5", ".", 12.5},
      {"LeadingZeroFraction", "-0,25", ",", -0.25},
      {"MultiByteSeparator",
       "1\xd9\xab"
       "5",
       "\xd9\xab", 1.5},
      {"LongFraction", longFraction, ",", 1.0 / 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> value = NumberOfText(c.text, c.separator);
    // ASSERT rather than EXPECT, since the next line dereferences the optional, which is undefined
    // when it is empty.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
  }
}

// Grouping is refused, not guessed at: 1.000 with a comma as separator is neither 1 nor 1000. The
// separator needs digits on both sides, unlike the full stop in NumericPrefix, and 400 nines give
// no value where NumericPrefix would return infinity.
TEST(NumberOfTextTest, FailsOnAnythingElse) {
  const std::string tooLarge(400, '9');
  const struct {
    const char* name;
    std::string_view text;
    std::string_view separator;
  } kCases[] = {
      {"Empty", "", ","},
      {"Blanks", "   ", ","},
      {"Letters", "abc", ","},
      {"TrailingLetter", "12a", ","},
      {"FullStopWithCommaLocale", "12.5", ","},
      {"CommaWithFullStopLocale", "12,5", "."},
      {"GroupedWithFullStop", "1.000", ","},
      {"GroupedWithComma", "1,000", "."},
      {"GroupedWithFraction", "1.000,5", ","},
      {"GroupedWithBlank", "1 000", ","},
      {"Exponent", "1e3", "."},
      {"HexPrefix", "0x10", ","},
      {"SeparatorWithoutDecimals", "12,", ","},
      {"SeparatorWithoutWholePart", ",5", ","},
      {"TwoSeparators", "12,5,3", ","},
      {"SignOnly", "-", ","},
      {"BlankAfterSign", "- 5", ","},
      {"TwoSigns", "+-5", ","},
      {"TrailingSign", "5-", ","},
      {"Tab", "\t5", ","},
      {"EmbeddedNul",
       std::string_view("1\0"
                        "2",
                        3),
       ","},
      {"TooLarge", tooLarge, ","},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(NumberOfText(c.text, c.separator).has_value());
  }
}

// SignedText puts a blank where a minus sign would stand; PlainText does not. The row with
// INT64_MIN matters because its positive counterpart does not fit 64 signed bits, so negating it
// before writing the digits would overflow.
TEST(IntegerTextTest, PlainAndSignedTexts) {
  EXPECT_EQ(PlainText(1582), "1582");
  EXPECT_EQ(PlainText(0), "0");
  EXPECT_EQ(PlainText(-3), "-3");
  EXPECT_EQ(PlainText(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(PlainText(5).size(), 1u);
  EXPECT_EQ(SignedText(5), " 5");
  EXPECT_EQ(SignedText(0), " 0");
  EXPECT_EQ(SignedText(-5), "-5");
  EXPECT_EQ(SignedText(INT16_MAX), " 32767");
  EXPECT_EQ(SignedText(INT16_MIN), "-32768");
}

// Expected texts are written with a comma; each row is checked with a comma and with a full stop.
TEST(ValueTextTest, WritesThreeDecimalsWithEitherSeparator) {
  // Rounding starts from the exact binary value, and true ties go to the even digit: 0.0625 gives
  // 0,062 and 0.1875 gives 0,188. A negative value that rounds to zero loses its minus sign.
  const struct {
    const char* name;
    double value;
    const char* text;
  } kCases[] = {
      {"Positive", 0.99766876919053, "0,998"},
      {"NegativeHalf", -0.5, "-0,500"},
      {"Zero", 0.0, "0,000"},
      {"NegativeZero", -0.0, "0,000"},
      {"TinyNegative", -5.3589793e-08, "0,000"},
      {"NegativeJustBelowRounding", -0.0004999, "0,000"},
      {"NegativeRoundsAway", -0.0005, "-0,001"},  // the double lies just beyond -0.0005
      {"TieDownToEven", 0.0625, "0,062"},
      {"TieUpToEven", 0.1875, "0,188"},
      {"NegativeTie", -0.0625, "-0,062"},
      {"One", 1.0, "1,000"},
      {"MinusOne", -1.0, "-1,000"},
      {"RoundsUpToNextInteger", 0.9999, "1,000"},
      {"SeveralIntegerDigits", 12.3456, "12,346"},
      {"Million", 1e6, "1000000,000"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueText(c.value, ","), c.text);
    std::string withFullStop = c.text;
    // Each text in the table needs its comma: without one, find returns npos and replace throws.
    withFullStop.replace(withFullStop.find(','), 1, ".");
    EXPECT_EQ(ValueText(c.value, "."), withFullStop);
  }
}

// One sign, 309 integer digits, the separator and three decimals make 314 characters, so a short
// fixed buffer would not do. Infinity keeps its sign and NaN drops it; neither gets decimals.
TEST(ValueTextTest, ExtremeValuesAreWrittenInFull) {
  const std::string largest = ValueText(-DBL_MAX, ",");
  EXPECT_EQ(largest.size(), 1 + 309 + 4u);
  EXPECT_EQ(largest.substr(0, 6), "-17976");
  EXPECT_EQ(largest.substr(largest.size() - 4), ",000");
  EXPECT_EQ(ValueText(kInf, ","), "inf");
  EXPECT_EQ(ValueText(-kInf, ","), "-inf");
  EXPECT_EQ(ValueText(kNaN, ","), "nan");
  EXPECT_EQ(ValueText(-kNaN, ","), "nan");
}

}  // namespace
}  // namespace bio
