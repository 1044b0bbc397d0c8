#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace bio {

void SetUpApplication(QApplication& application) {
  application.setApplicationName(QStringLiteral("biorhythmus"));
  application.setOrganizationName(QStringLiteral("biorhythmus"));
  QGuiApplication::setDesktopFileName(QStringLiteral(BIO_APP_ID));

  // The layouts name classic Windows fonts; these free fonts share their metrics, so captions
  // fit the designed sizes.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont standard(QStringLiteral("MS Sans Serif"));
  standard.setPointSizeF(8.25);
  QApplication::setFont(standard);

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
