// The three biorhythm cycles and the Compute action: it checks the two date texts, counts the
// days lived, fills the 3 x 28 table of curve values for the chart and builds the two lines the
// main window shows. Compute is pure; the caller keeps the state and shows the messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/date_text.h"

namespace bio {

struct Cycle {
  std::string_view name;  // eight characters, blanks included
  std::int16_t period;    // days
};

// Curve order, colour order, line styles and label positions all follow this order.
inline constexpr std::array<Cycle, 3> kCycles{{
    {"Körper  ", 23},
    {"Gefühl  ", 28},
    {"Geist   ", 33},
}};

// The chart's window: day index j = 1..28 is the day TargetDay - 14 + j.
inline constexpr int kChartDays = 28;

// The value, -1 to 1, of a cycle of the given period (at least 1) on day t after birth (t may be
// negative).
double CycleValue(std::int32_t t, int period);

// What a successful Compute knows. Indices are zero-based: CurveValue[c][j] holds cycle c + 1 on
// day index j + 1.
struct BioState {
  DayNumber BirthDay = 0;
  DayNumber TargetDay = 0;
  std::int32_t DaysLived = 0;
  std::array<std::int16_t, kCycles.size()> CyclePeriod{};
  std::array<std::string, kCycles.size()> CycleName{};
  std::array<std::array<float, kChartDays>, kCycles.size()> CurveValue{};
};

enum class ComputeOutcome { Computed, InvalidDate, TargetNotLater };

// The message for a refused Compute; empty for Computed.
std::string_view MessageOf(ComputeOutcome outcome);

struct ComputeResult {
  ComputeOutcome outcome = ComputeOutcome::InvalidDate;
  BioState state;             // meaningful only when computed
  std::string dayCountLine;   // for Label4
  std::string dayValuesLine;  // for Label6
};

// Checks the dates (the invalid-date check first), then computes. On failure the result holds
// only the outcome, so the caller's state stays as it was.
ComputeResult Compute(std::string_view birthText, std::string_view targetText,
                      std::string_view decimalSeparator);

// "<days> Tage;"
std::string DayCountLine(std::int32_t daysLived);

// For each cycle its name, ValueText of its value on day d and six blanks.
std::string DayValuesLine(std::int32_t d, std::string_view decimalSeparator);

}  // namespace bio
