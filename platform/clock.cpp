/*
 * Asks a replaceable function for the current day, or Today() while that function, held in one
 * static, is empty.
 */
#include "platform/clock.h"

namespace bio {
namespace {

std::function<DayNumber()>& Replacement() {
  static std::function<DayNumber()> today;
  return today;
}

}  // namespace

DayNumber CurrentDay() {
  return Replacement() ? Replacement()() : Today();
}

void ReplaceTodayForTests(std::function<DayNumber()> today) {
  Replacement() = std::move(today);
}

}  // namespace bio
