// Today's date as the windows see it: the local calendar date, unless a test has pinned it.
#pragma once

#include <functional>

#include "model/date_text.h"

namespace bio {

DayNumber CurrentDay();

// Tests only: the day `today` returns stands for today; an empty function restores the clock.
void ReplaceTodayForTests(std::function<DayNumber()> today);

}  // namespace bio
