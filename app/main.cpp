// Biorhythmus: a biorhythm calculator. The main window runs the program from start to end.
#include <QApplication>

#include "main_window/frm_bio.h"
#include "services/application.h"
#include "services/end_requests.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  bio::FrmBio frmBio;
  bio::EndOnRequest([&frmBio] { frmBio.Unload(); });
  frmBio.Show();
  const int exitCode = QApplication::exec();
  // Whatever ended the loop, the exit sequence has run once (it runs only once).
  frmBio.Unload();
  return exitCode;
}
