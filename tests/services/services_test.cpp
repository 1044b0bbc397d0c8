// The system's services: the clock follows the local time zone, also one chosen while the
// program runs.
#include "services/services.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace bio {
namespace {

namespace chr = std::chrono;

constexpr chr::sys_days kEpoch{chr::year{1899} / 12 / 30};
constexpr std::int64_t kMillisecondsPerDay = 24 * 60 * 60 * 1000;

// Sets TZ for one test and restores it afterwards.
class TodayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) {
      savedTz_ = tz;
    }
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The local time a zone offsetHours ahead of UTC gives the UTC clock shifted by that offset,
  // in milliseconds from the day numbers' epoch.
  static std::int64_t ShiftedClock(int offsetHours) {
    const auto now = chr::system_clock::now() + chr::hours{offsetHours};
    return chr::duration_cast<chr::milliseconds>(now - kEpoch).count();
  }

  // SystemServices().Now() under the POSIX zone in TZ, offsetHours ahead of UTC; true when it
  // lies between the UTC clock, shifted by that offset, read just before and just after.
  static ::testing::AssertionResult NowMatchesZone(int offsetHours) {
    const std::int64_t before = ShiftedClock(offsetHours);
    const LocalTime now = SystemServices().Now();
    const std::int64_t after = ShiftedClock(offsetHours);
    const std::int64_t local = std::int64_t{now.day} * kMillisecondsPerDay + now.millisecond;
    if (before <= local && local <= after && now.millisecond < kMillisecondsPerDay) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "Now() day " << now.day << " millisecond " << now.millisecond << ", expected from "
           << before << " to " << after;
  }

  static ::testing::AssertionResult NowMatchesZone(const char* zone, int offsetHours) {
    setenv("TZ", zone, 1);
    tzset();
    return NowMatchesZone(offsetHours);
  }

  std::optional<std::string> savedTz_;
};

TEST_F(TodayTest, FollowsTheLocalTimeZone) {
  EXPECT_TRUE(NowMatchesZone("UTC0", 0));
  EXPECT_TRUE(NowMatchesZone("<+14>-14", 14));
  EXPECT_TRUE(NowMatchesZone("<-12>12", -12));
  EXPECT_EQ(SystemServices().Today(), SystemServices().Now().day);
}

// The user chooses another zone while the program runs: the next look at the clock sees it,
// though nothing in the program asked the C library to read the zone again. The two zones lie 26
// hours apart, so their dates always differ.
TEST_F(TodayTest, FollowsAZoneChosenWhileRunning) {
  ASSERT_TRUE(NowMatchesZone("<-12>12", -12));
  setenv("TZ", "<+14>-14", 1);
  EXPECT_TRUE(NowMatchesZone(14));
}

}  // namespace
}  // namespace bio
