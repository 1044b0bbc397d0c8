// Requests to end the program reach the exit sequence on the event loop: each of the three
// signals, delivered to this process for real, and the session manager's request to commit the
// program's data before the desktop session ends.
#include "services/end_requests.h"

#include <QApplication>
#include <QSessionManager>
#include <QTest>
#include <csignal>

#include "tests/support/test_main.h"

namespace bio {

class EndRequestsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void signalsRunTheExitSequenceOnTheLoop_data();
  void signalsRunTheExitSequenceOnTheLoop();
  void endOfTheSessionRunsTheExitSequence();

 private:
  int exitSequences_ = 0;
};

void EndRequestsTest::initTestCase() {
  EndOnRequest([this] { ++exitSequences_; });
}

void EndRequestsTest::signalsRunTheExitSequenceOnTheLoop_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::newRow("SIGTERM") << SIGTERM;
  QTest::newRow("SIGINT") << SIGINT;
  QTest::newRow("SIGHUP") << SIGHUP;
}

void EndRequestsTest::signalsRunTheExitSequenceOnTheLoop() {
  QFETCH(int, signalNumber);
  exitSequences_ = 0;
  QCOMPARE(raise(signalNumber), 0);
  QCOMPARE(exitSequences_, 0);  // not inside the handler
  QTRY_COMPARE(exitSequences_, 1);
}

// The session manager's "save yourself" before a logout, as Qt hands it on: the request to
// commit data, with the application's one session manager.
void EndRequestsTest::endOfTheSessionRunsTheExitSequence() {
  exitSequences_ = 0;
  auto* manager = qApp->findChild<QSessionManager*>(QString(), Qt::FindDirectChildrenOnly);
  QVERIFY(manager);
  emit qApp->commitDataRequest(*manager);
  QCOMPARE(exitSequences_, 1);
}

}  // namespace bio

BIO_QTEST(bio::EndRequestsTest)

#include "end_requests_test.moc"
