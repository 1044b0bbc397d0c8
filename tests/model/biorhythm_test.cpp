/*
 * Checks the sine behind the biorhythm curves, the date checks in front of it and the German lines
 * built from it. CycleValue is compared with two independent formulas first; later tests then use
 * it as the reference for the curve table that Compute fills. Compute takes two date texts and a
 * decimal separator. It either refuses them with an outcome that MessageOf turns into text, or
 * returns the state, the curves and two lines.
 */
#include "model/biorhythm.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace bio {
namespace {

constexpr int kPeriods[] = {23, 28, 33};

// sin((r / P) * 2 * 3.1415926) with the remainder taken by fmod in floating point, and the angle
// multiplied in another order than the model does.
double TruncatedPiValue(std::int64_t t, int period) {
  // fmod keeps the sign of the dividend, as the integer % does, so a day before birth gives a
  // negative angle: t = -8 with period 23 leaves -8, not 15.
  const double remainder = std::fmod(static_cast<double>(t), period);
  return std::sin(2 * 3.1415926 * remainder / period);
}

TEST(CycleValueTest, MatchesAnIndependentEvaluationOverEveryPossibleDay) {
  // Any t Compute can produce, with room, and both ends of the 32-bit range.
  constexpr std::int32_t kWidest = 3'700'000;
  // The truncated constant shifts an angle below 2 pi by at most 2 * (pi - 3.1415926).
  const double truncationBound = 2 * (std::numbers::pi - 3.1415926) + 1e-9;
  for (const int period : kPeriods) {
    SCOPED_TRACE(period);
    for (std::int32_t t = -kWidest; t <= kWidest; ++t) {
      const double value = CycleValue(t, period);
      ASSERT_NEAR(value, TruncatedPiValue(t, period), 1e-14) << t;
      // This angle is not reduced to one turn. At t = 3.7 million and period 23 it is about 1e6,
      // where neighbouring doubles lie about 1e-10 apart; the 1e-9 in the bound absorbs that.
      ASSERT_NEAR(value, std::sin(2 * std::numbers::pi * t / period), truncationBound) << t;
    }
    // The unreduced formula is left out here: 2 * pi * 2147483647 / 23 is near 5.9e8, where
    // doubles lie about 1.2e-7 apart, as much as the whole truncation bound.
    for (const std::int32_t t : {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX}) {
      EXPECT_NEAR(CycleValue(t, period), TruncatedPiValue(t, period), 1e-14) << t;
    }
  }
}

TEST(CycleValueTest, UsesTheTruncatedPiAndTheDividendsSign) {
  // Half a period: sin(3.1415926) rather than sin(pi), which would be about 1e-16.
  EXPECT_NEAR(CycleValue(14, 28), 5.3589793e-8, 1e-15);
  EXPECT_NEAR(CycleValue(-14, 28), -5.3589793e-8, 1e-15);
  EXPECT_EQ(CycleValue(0, 23), 0.0);
  EXPECT_EQ(CycleValue(-23, 23), 0.0);
  // -8 remainder 23 is -8: the angle is negative, and close to that of day 15.
  EXPECT_LT(CycleValue(-8, 23), 0.0);
  // A full turn with the truncated constant falls short of 2 pi by about 1.07e-7, so days 23 apart
  // give nearly equal values. Folding negative days into 0 to 22 first would make them identical.
  EXPECT_NE(CycleValue(-8, 23), CycleValue(15, 23));
  EXPECT_NEAR(CycleValue(-8, 23), CycleValue(15, 23), 1e-6);
}

// A refusal hands back the state as default construction leaves it, so no partial result
// accompanies the error. Comparing with a fresh BioState keeps the check valid if a default
// changes.
void ExpectNothingComputed(const ComputeResult& result) {
  const BioState untouched;
  EXPECT_EQ(result.state.BirthDay, untouched.BirthDay);
  EXPECT_EQ(result.state.TargetDay, untouched.TargetDay);
  EXPECT_EQ(result.state.DaysLived, untouched.DaysLived);
  EXPECT_EQ(result.state.CyclePeriod, untouched.CyclePeriod);
  EXPECT_EQ(result.state.CycleName, untouched.CycleName);
  EXPECT_EQ(result.state.CurveValue, untouched.CurveValue);
  EXPECT_EQ(result.dayCountLine, "");
  EXPECT_EQ(result.dayValuesLine, "");
}

// Both texts must be valid before they are compared: 31.04.1899 would also lie before 02.01.1900,
// yet it counts as invalid. The comparison is by day, not by characters, so 1.1.1900 equals
// 01.01.1900. Equal dates are refused as well, which leaves at least one day lived in a computed
// result.
TEST(ComputeTest, RefusesInvalidDatesFirstThenMisorderedOnes) {
  const char* const kInvalid = "Falsche Datumsangabe in den Eingabefeldern !";
  const char* const kNotLater = "Datum muß größer als Geburtsdatum sein !";
  const struct {
    const char* name;
    const char* birth;
    const char* target;
    ComputeOutcome outcome;
    const char* message;
  } kCases[] = {
      {"BothEmpty", "", "", ComputeOutcome::InvalidDate, kInvalid},
      {"BirthNotADate", "31.04.1999", "01.01.2000", ComputeOutcome::InvalidDate, kInvalid},
      {"TargetNotADate", "01.01.1900", "29.02.1900", ComputeOutcome::InvalidDate, kInvalid},
      {"InvalidBeforeMisordered", "02.01.1900", "31.04.1899", ComputeOutcome::InvalidDate,
       kInvalid},
      {"YearZero", "01.01.0000", "01.01.1900", ComputeOutcome::InvalidDate, kInvalid},
      {"EqualDates", "01.01.1900", "01.01.1900", ComputeOutcome::TargetNotLater, kNotLater},
      {"EqualInOtherForms", "1.1.1900", "01.01.1900", ComputeOutcome::TargetNotLater, kNotLater},
      {"TargetEarlier", "02.01.1900", "01.01.1900", ComputeOutcome::TargetNotLater, kNotLater},
      {"TargetFarEarlier", "31.12.9999", "01.01.0001", ComputeOutcome::TargetNotLater, kNotLater},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ComputeResult result = Compute(c.birth, c.target, ",");
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(MessageOf(result.outcome), c.message);
    ExpectNothingComputed(result);
  }
  EXPECT_EQ(MessageOf(ComputeOutcome::Computed), "");
}

TEST(ComputeTest, FillsStateCurveTableAndLines) {
  const ComputeResult result = Compute("01.01.1900", "02.01.1900", ",");
  ASSERT_EQ(result.outcome, ComputeOutcome::Computed);
  const BioState& state = result.state;
  EXPECT_EQ(state.BirthDay, 2);
  EXPECT_EQ(state.TargetDay, 3);
  EXPECT_EQ(state.DaysLived, 1);
  EXPECT_EQ(state.CyclePeriod, (std::array<std::int16_t, 3>{23, 28, 33}));
  EXPECT_EQ(state.CycleName, (std::array<std::string, 3>{"Körper  ", "Gefühl  ", "Geist   "}));
  EXPECT_EQ(result.dayCountLine, "1 Tage;");
  EXPECT_EQ(result.dayValuesLine, DayValuesLine(1, ","));

  // The table stores float, so the expected doubles need the same cast. Without it, a sine that
  // float cannot hold exactly would compare unequal.
  static_assert(std::is_same_v<decltype(state.CurveValue[0][0]), const float&>);
  for (std::size_t c = 0; c < kCycles.size(); ++c) {
    SCOPED_TRACE(c);
    // Day index 1 is t = -12 and day index 13 the birth day, t = 0.
    EXPECT_EQ(state.CurveValue[c][0], static_cast<float>(CycleValue(-12, kPeriods[c])));
    EXPECT_EQ(state.CurveValue[c][12], 0.0f);
    // The target day sits at index 14: t = DaysLived - 14 + j, here 1 - 14 + j = j - 13. Days
    // before birth get values from negative t rather than being left out.
    for (int j = 1; j <= kChartDays; ++j) {
      EXPECT_EQ(state.CurveValue[c][j - 1], static_cast<float>(CycleValue(j - 13, kPeriods[c])))
          << "day index " << j;
    }
  }
}

TEST(ComputeTest, CoversTheWholeSupportedRange) {
  const ComputeResult result = Compute("1.1.0001", "31.12.9999", ".");
  ASSERT_EQ(result.outcome, ComputeOutcome::Computed);
  EXPECT_EQ(result.state.BirthDay, kFirstDay);
  EXPECT_EQ(result.state.TargetDay, kLastDay);
  EXPECT_EQ(result.state.DaysLived, 3652058);
  EXPECT_EQ(result.dayCountLine, "3652058 Tage;");
  for (std::size_t c = 0; c < kCycles.size(); ++c) {
    for (int j = 1; j <= kChartDays; ++j) {
      EXPECT_EQ(result.state.CurveValue[c][j - 1],
                static_cast<float>(CycleValue(3652058 - 14 + j, kPeriods[c])));
    }
  }
}

TEST(ComputeTest, TargetTwentyThreeDaysAfterBirthShowsTheBodyCycleAtZero) {
  const ComputeResult result = Compute("01.01.1900", "24.01.1900", ",");
  ASSERT_EQ(result.outcome, ComputeOutcome::Computed);
  EXPECT_EQ(result.dayCountLine, "23 Tage;");
  EXPECT_EQ(result.dayValuesLine, "Körper  0,000      Gefühl  -0,901      Geist   -0,945      ");
}

// The noun stays plural for 1, and a negative count is written with its minus sign.
TEST(DayCountLineTest, IsTheCountFollowedByTage) {
  EXPECT_EQ(DayCountLine(1), "1 Tage;");
  EXPECT_EQ(DayCountLine(36524), "36524 Tage;");
  EXPECT_EQ(DayCountLine(-5), "-5 Tage;");
}

// The six blanks also follow the last value. A minus sign takes a column of its own, so whatever
// follows it moves right by one. For d = 6, 6 / 23 of a turn is about 94 degrees, whose sine is
// 0.998.
TEST(DayValuesLineTest, NamesValuesAndSixBlanks) {
  const struct {
    const char* name;
    std::int32_t d;
    const char* separator;
    const char* line;
  } kCases[] = {
      {"BodyNearPeakComma", 6, ",", "Körper  0,998      Gefühl  0,975      Geist   0,910      "},
      {"BodyNearPeakFullStop", 6, ".", "Körper  0.998      Gefühl  0.975      Geist   0.910      "},
      {"BirthDay", 0, ",", "Körper  0,000      Gefühl  0,000      Geist   0,000      "},
      {"BeforeBirth", -6, ",", "Körper  -0,998      Gefühl  -0,975      Geist   -0,910      "},
      // sin(-3.1415926) is a tiny negative number: written without a minus sign.
      {"TinyNegativeValue", -14, ".", "Körper  0.631      Gefühl  0.000      Geist   -0.458      "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DayValuesLine(c.d, c.separator), c.line);
  }
}

}  // namespace
}  // namespace bio
