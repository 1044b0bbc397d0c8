#include "services/day_watch.h"

#include <algorithm>
#include <cstdint>

namespace bio {

DayWatch::DayWatch(Services& services, std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), services_(services), period_(period), day_(services.Today()) {
  // Midnight to the millisecond, not the seconds late a coarse timer may be.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &DayWatch::Check);
  Check();
}

// Compares today with the day seen last, and arms the timer for the next midnight or the next
// look, whichever comes first. A timer that fires before midnight finds the same day and is
// armed for the rest.
void DayWatch::Check() {
  constexpr std::int64_t kMillisecondsPerDay = 24 * 60 * 60 * 1000;
  const LocalTime now = services_.Now();
  const std::int64_t untilMidnight = kMillisecondsPerDay - now.millisecond;
  timer_.start(static_cast<int>(std::clamp<std::int64_t>(untilMidnight, 1, period_.count())));
  if (now.day != day_) {
    day_ = now.day;
    emit DayChange();
  }
}

}  // namespace bio
