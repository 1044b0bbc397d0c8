// Starts a program up to its first painted frame and ends there: the real main window up to the
// first paint of its chart, or, for comparison, a minimal Qt Widgets program with one empty
// window ("minimal") or with one line of text ("minimal-text", which pays for loading the fonts as
// any window with a caption does). startup_benchmark runs each as a separate process.
//
// The process ends right after that paint, without either program's shutdown: the main window's
// exit writes the birth-date file and waits for the disk, which is no part of starting.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "services/application.h"

namespace {

// Ends the process once the watched widget's paint has reached the window.
class EndAfterPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool minimal = argc > 1 && std::strncmp(argv[1], "minimal", 7) == 0;
  const bool withText = argc > 1 && std::strcmp(argv[1], "minimal-text") == 0;
  QApplication application(argc, argv);
  EndAfterPaint endAfterPaint;
  if (minimal) {
    QWidget window;
    window.resize(646, 345);
    if (withText) {
      new QLabel(QStringLiteral("Biorhythmus"), &window);
    }
    window.installEventFilter(&endAfterPaint);
    window.show();
    return QApplication::exec();
  }
  bio::SetUpApplication(application);
  bio::FrmBio frmBio;
  frmBio.findChild<bio::PictureBox*>(QStringLiteral("Picture1"))
      ->installEventFilter(&endAfterPaint);
  frmBio.Show();
  return QApplication::exec();
}
