// Biorhythmus: a biorhythm calculator. The main window runs the program from start to end.
#include <QApplication>

#include "main_window/frm_bio.h"
#include "platform/application.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  bio::FrmBio frmBio;
  frmBio.Show();
  return QApplication::exec();
}
