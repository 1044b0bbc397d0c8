// Biorhythmus: a biorhythm calculator. The main window runs the program from start to end.
#include <fcntl.h>
#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "main_window/frm_bio.h"
#include "services/application.h"
#include "services/end_requests.h"
#include "services/services.h"

namespace {

// About four times the 15 descriptors the program holds at its busiest on a desktop with a
// session and an accessibility bus, and twice the 8 a message box takes. Where none is free, the
// X server's answers that carry one are lost, and the window waits for them for ever.
constexpr int kDescriptorsNeeded = 64;
constexpr int kDescriptorsForMessage = 16;

// Closed standard streams are opened on /dev/null, so that no connection or file takes their
// numbers: Qt writes its warnings to descriptor 2, whatever it is.
bool OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) {
      return false;
    }
  }
  return true;
}

// How many more descriptors, up to kDescriptorsNeeded, the program may open, once the soft
// limit is raised toward the hard one as far as that takes; those it was handed count too.
int FreeDescriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 0;
  }
  int available = 0;
  rlim_t number = 0;  // at the end, the lowest limit that leaves `available` of them free
  for (; available < kDescriptorsNeeded && number < limit.rlim_max; ++number) {
    available += fcntl(static_cast<int>(number), F_GETFD) == -1 ? 1 : 0;
  }
  limit.rlim_cur = std::max(limit.rlim_cur, number);
  return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? available : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!OpenClosedStandardStreams()) {
    return 1;
  }
  const int freeDescriptors = FreeDescriptors();
  const QString tooFew = QString::asprintf(
      "Biorhythmus kann nicht starten: Es muss %d weitere Dateien zugleich öffnen können, darf "
      "aber nur %d (ulimit -n).",
      kDescriptorsNeeded, freeDescriptors);
  if (freeDescriptors < kDescriptorsNeeded) {
    std::fprintf(stderr, "biorhythmus: %s\n", tooFew.toUtf8().constData());
    if (freeDescriptors < kDescriptorsForMessage) {
      return 1;
    }
  }
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  if (freeDescriptors < kDescriptorsNeeded) {
    bio::SystemServices().MsgBox(tooFew);
    return 1;
  }
  bio::FrmBio frmBio;
  bio::EndOnRequest([&frmBio] { frmBio.Unload(); });
  frmBio.Show();
  const int exitCode = QApplication::exec();
  // Whatever ended the loop, the exit sequence has run once (it runs only once).
  frmBio.Unload();
  return exitCode;
}
