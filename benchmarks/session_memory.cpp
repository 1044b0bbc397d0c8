// Resident memory of the real program over a long session. The main window runs as the program
// runs it (the system's services, a real screen: X11 under Xvfb unless QT_QPA_PLATFORM says
// otherwise), driven by mouse clicks and typed keys on its buttons and boxes, and closed windows
// are deleted as the event loop deletes them. After each phase one line: resident memory, its
// growth over the phase and the count of live widgets.
//
// Each run is a fresh process:
// - rounds: the calendar opened with "K" and closed by its close box, 20 rounds to warm up and
//   200 measured; the same for the information window, closed with "ok"; then 1,000 birth dates
//   typed into "Geburtstag".
// - mix: 1,500 actions in turn (day steps, the colour toggle, both windows, typed birth dates).
// - qt-keys: Qt's pixmap cache alone, 100,000 pixmaps under new keys into a cache limited to
//   1 MiB: whether this Qt forgets the keys of the pixmaps its cache evicts.
//
// Usage: xvfb-run -a build/benchmarks/session_memory rounds|mix|qt-keys
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <string>

#include "calendar/frm_kalender.h"
#include "forms/controls.h"
#include "info/frm_info.h"
#include "main_window/frm_bio.h"
#include "services/application.h"

namespace bio {
namespace {

long ResidentKiB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
      resident = 0;
    }
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Lets the event loop deliver what the last action set off: drawing, window-system events and
// the deletion of closed windows.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

template <class Window>
Window* OpenWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

class Session {
 public:
  explicit Session(FrmBio& main) : main_(main) {}

  void Click(const char* name) {
    QTest::mouseClick(main_.findChild<Button*>(QString::fromLatin1(name)), Qt::LeftButton);
    Settle();
  }

  void OpenAndCloseCalendar() {
    Click("Command11");
    if (auto* calendar = OpenWindow<FrmKalender>()) {
      calendar->close();  // what its close box does
    }
    Settle();
  }

  void OpenAndCloseInfo() {
    Click("Command5");
    if (auto* info = OpenWindow<FrmInfo>()) {
      QTest::mouseClick(info->findChild<Button*>(QStringLiteral("Command1")), Qt::LeftButton);
    }
    Settle();
  }

  // A new birth date each time, typed over the old one selected with Shift+Home.
  void TypeBirthDate() {
    auto* text1 = main_.findChild<TextBox*>(QStringLiteral("Text1"));
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_End);
    QTest::keyClick(text1, Qt::Key_Home, Qt::ShiftModifier);
    const int n = typed_++;
    QTest::keyClicks(text1, QStringLiteral("%1.%2.%3")
                                .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                .arg(1 + n / 28 % 12, 2, 10, QLatin1Char('0'))
                                .arg(1900 + n % 100));
    Settle();
  }

  void Repeat(int times, const std::function<void()>& action) {
    for (int i = 0; i < times; ++i) {
      action();
    }
  }

  void Report(const char* phase) {
    const long resident = ResidentKiB();
    std::printf("%-44s %9ld %+9ld %8lld\n", phase, resident, resident - last_,
                static_cast<long long>(QApplication::allWidgets().size()));
    std::fflush(stdout);
    last_ = resident;
  }

 private:
  FrmBio& main_;
  int typed_ = 0;
  long last_ = ResidentKiB();
};

// Qt's pixmap cache alone: pixmaps of 1 KiB under new keys, ten times more than a cache of 1 MiB
// holds, so it evicts all but the last thousand.
void PixmapCacheKeys(Session& session) {
  const int limit = QPixmapCache::cacheLimit();
  QPixmapCache::setCacheLimit(1024);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  for (int i = 0; i < 100'000; ++i) {
    QPixmapCache::insert(QStringLiteral("session-memory-key-%1").arg(i), pixmap);
  }
  session.Report("Qt alone: 100,000 new keys, cache of 1 MiB");
  QPixmapCache::clear();
  QPixmapCache::setCacheLimit(limit);
}

}  // namespace
}  // namespace bio

int main(int argc, char* argv[]) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "rounds" && mode != "mix" && mode != "qt-keys") {
    std::fprintf(stderr, "Usage: session_memory rounds|mix|qt-keys\n");
    return 2;
  }
  // In a scratch directory, so the birth-date file saved at the end touches nothing.
  const QTemporaryDir scratch;
  QDir::setCurrent(scratch.path());
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  bio::FrmBio frmBio;
  frmBio.Show();
  if (!QTest::qWaitForWindowExposed(&frmBio)) {
    std::fprintf(stderr, "The main window was not shown.\n");
    return 1;
  }
  bio::Settle();

  std::printf("Qt %s on %s\n", qVersion(), qPrintable(QGuiApplication::platformName()));
  std::printf("%-44s %9s %9s %8s\n", "phase", "RSS KiB", "growth", "widgets");
  bio::Session session(frmBio);
  session.Report("start: the main window shown");
  if (mode == "rounds") {
    session.Repeat(20, [&] { session.OpenAndCloseCalendar(); });
    session.Report("calendar: 20 rounds to warm up");
    session.Repeat(200, [&] { session.OpenAndCloseCalendar(); });
    session.Report("calendar: 200 more rounds");
    session.Repeat(20, [&] { session.OpenAndCloseInfo(); });
    session.Report("information window: 20 rounds to warm up");
    session.Repeat(200, [&] { session.OpenAndCloseInfo(); });
    session.Report("information window: 200 more rounds");
    session.Repeat(1000, [&] { session.TypeBirthDate(); });
    session.Report("birth dates: 1,000 typed");
  } else if (mode == "mix") {
    // Ten actions in turn: day steps, the colour toggle, both windows and a typed birth date.
    const std::function<void()> mix[] = {
        [&] { session.Click("Command9"); },      [&] { session.Click("Command9"); },
        [&] { session.Click("Command10"); },     [&] { session.Click("Command7"); },
        [&] { session.OpenAndCloseCalendar(); }, [&] { session.Click("Command9"); },
        [&] { session.OpenAndCloseInfo(); },     [&] { session.TypeBirthDate(); },
        [&] { session.Click("Command10"); },     [&] { session.OpenAndCloseCalendar(); },
    };
    for (int done = 1; done <= 1500; ++done) {
      mix[(done - 1) % std::size(mix)]();
      if (done == 100 || done == 1000 || done == 1500) {
        session.Report(qPrintable(QStringLiteral("mix: %L1 actions").arg(done)));
      }
    }
  } else {
    bio::PixmapCacheKeys(session);
  }
  frmBio.Unload();
  return 0;
}
