// The system's services: today follows the local time zone.
#include "platform/services.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace bio {
namespace {

namespace chr = std::chrono;

constexpr chr::sys_days kEpoch{chr::year{1899} / 12 / 30};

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

  // SystemServices().Today() under a POSIX zone that is offsetHours ahead of UTC; true when it
  // matches the UTC clock shifted by that offset, read just before or just after (a midnight may
  // pass in between).
  static ::testing::AssertionResult TodayMatchesZone(const char* zone, int offsetHours) {
    setenv("TZ", zone, 1);
    tzset();
    const auto localDay = [offsetHours] {
      const auto now = chr::system_clock::now() + chr::hours{offsetHours};
      return static_cast<DayNumber>((chr::floor<chr::days>(now) - kEpoch).count());
    };
    const DayNumber before = localDay();
    const DayNumber today = SystemServices().Today();
    const DayNumber after = localDay();
    if (today == before || today == after) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "Today() " << today << ", expected " << before;
  }

  std::optional<std::string> savedTz_;
};

TEST_F(TodayTest, FollowsTheLocalTimeZone) {
  EXPECT_TRUE(TodayMatchesZone("UTC0", 0));
  EXPECT_TRUE(TodayMatchesZone("<+14>-14", 14));
  EXPECT_TRUE(TodayMatchesZone("<-12>12", -12));
}

}  // namespace
}  // namespace bio
