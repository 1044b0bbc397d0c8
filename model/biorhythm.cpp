#include "model/biorhythm.h"

#include <cmath>

#include "model/number_text.h"

namespace bio {
namespace {

// The program has always used this truncated value; the curves and lines depend on it.
constexpr double kPi = 3.1415926;

constexpr std::string_view kValueGap = "      ";  // six blanks after each value

}  // namespace

double CycleValue(std::int32_t t, int period) {
  const int remainder = t % period;  // sign of t, so days before birth give negative angles
  return std::sin(static_cast<double>(remainder) / period * 2 * kPi);
}

std::string_view MessageOf(ComputeOutcome outcome) {
  switch (outcome) {
    case ComputeOutcome::Computed:
      return {};
    case ComputeOutcome::InvalidDate:
      return "Falsche Datumsangabe in den Eingabefeldern !";
    case ComputeOutcome::TargetNotLater:
      return "Datum muß größer als Geburtsdatum sein !";
  }
  return {};
}

ComputeResult Compute(std::string_view birthText, std::string_view targetText,
                      std::string_view decimalSeparator) {
  ComputeResult result;
  if (!IsDateText(birthText) || !IsDateText(targetText)) {
    result.outcome = ComputeOutcome::InvalidDate;
    return result;
  }
  const DayNumber birthDay = DayNumberOf(birthText);
  const DayNumber targetDay = DayNumberOf(targetText);
  if (targetDay <= birthDay) {
    result.outcome = ComputeOutcome::TargetNotLater;
    return result;
  }

  result.outcome = ComputeOutcome::Computed;
  BioState& state = result.state;
  state.BirthDay = birthDay;
  state.TargetDay = targetDay;
  // Both days lie in kFirstDay..kLastDay, so neither this difference nor t below can overflow.
  state.DaysLived = targetDay - birthDay;
  for (std::size_t c = 0; c < kCycles.size(); ++c) {
    state.CyclePeriod[c] = kCycles[c].period;
    state.CycleName[c] = kCycles[c].name;
    for (int j = 1; j <= kChartDays; ++j) {
      const std::int32_t t = state.DaysLived - kChartDays / 2 + j;
      state.CurveValue[c][j - 1] = static_cast<float>(CycleValue(t, state.CyclePeriod[c]));
    }
  }
  result.dayCountLine = DayCountLine(state.DaysLived);
  result.dayValuesLine = DayValuesLine(state.DaysLived, decimalSeparator);
  return result;
}

std::string DayCountLine(std::int32_t daysLived) {
  return PlainText(daysLived) + " Tage;";
}

std::string DayValuesLine(std::int32_t d, std::string_view decimalSeparator) {
  std::string line;
  for (const Cycle& cycle : kCycles) {
    line.append(cycle.name);
    line.append(ValueText(CycleValue(d, cycle.period), decimalSeparator));
    line.append(kValueGap);
  }
  return line;
}

}  // namespace bio
