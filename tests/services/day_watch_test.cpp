// The watch of the day's turn, on the services' clock of the test: it speaks at midnight, to the
// millisecond rather than at its next periodic look, and at its next look after the clock or
// the time zone jumped; never while the day stays.
#include "services/day_watch.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include "tests/support/test_main.h"
#include "tests/support/test_services.h"

namespace bio {

namespace {

constexpr std::int32_t kMidnight = 24 * 60 * 60 * 1000;
constexpr std::int32_t kNoon = kMidnight / 2;

}  // namespace

class DayWatchTest : public QObject {
  Q_OBJECT

 private slots:
  void speaksAtMidnight();
  void speaksAtItsNextLookWhenTheDateJumps_data();
  void speaksAtItsNextLookWhenTheDateJumps();
};

void DayWatchTest::speaksAtMidnight() {
  TestServices services;
  services.millisecond = kMidnight - 200;
  const DayNumber today = services.today;
  // Looking every hour: only the midnight timer can speak within the test's time.
  DayWatch watch(services, std::chrono::hours{1});
  QSignalSpy dayChange(&watch, &DayWatch::DayChange);
  // The timer fires again and again while this clock stands still before midnight.
  QTest::qWait(500);
  QCOMPARE(dayChange.count(), 0);

  services.today = today + 1;
  services.millisecond = 50;
  QTRY_COMPARE(dayChange.count(), 1);
  QTest::qWait(300);
  QCOMPARE(dayChange.count(), 1);
}

void DayWatchTest::speaksAtItsNextLookWhenTheDateJumps_data() {
  QTest::addColumn<int>("days");
  QTest::newRow("clock set forward, or a resume the next morning") << 1;
  QTest::newRow("clock set back, or a time zone west across the date") << -1;
  QTest::newRow("a resume after a week") << 7;
}

void DayWatchTest::speaksAtItsNextLookWhenTheDateJumps() {
  QFETCH(int, days);
  TestServices services;
  services.millisecond = kNoon;
  DayWatch watch(services, std::chrono::milliseconds{50});
  QSignalSpy dayChange(&watch, &DayWatch::DayChange);
  QTest::qWait(200);
  QCOMPARE(dayChange.count(), 0);

  services.today += days;
  QTRY_COMPARE(dayChange.count(), 1);
  // And back again, as a clock put right.
  services.today -= days;
  QTRY_COMPARE(dayChange.count(), 2);
}

}  // namespace bio

BIO_QTEST(bio::DayWatchTest)
#include "day_watch_test.moc"
