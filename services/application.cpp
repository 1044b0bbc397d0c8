#include "services/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "forms/fonts.h"

namespace bio {

void SetUpApplication(QApplication& application) {
  application.setApplicationName(QStringLiteral("biorhythmus"));
  application.setOrganizationName(QStringLiteral("biorhythmus"));
  QGuiApplication::setDesktopFileName(QStringLiteral(BIO_APP_ID));

  // What is drawn outside the windows' controls (message boxes, the printed chart) takes the
  // controls' default font too, until a desktop theme replaces it.
  QApplication::setFont(ToQFont(kDefaultFont));

  // Qt's own texts (context menus, button captions of message boxes) in German.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

std::string DecimalSeparator() {
  return QLocale().decimalPoint().toStdString();
}

}  // namespace bio
