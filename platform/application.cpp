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

  // The layouts name classic Windows fonts. For the sans serif, Inter Display puts the words of
  // the calendar's weekday header, spaced with blanks for the classic screen font, closest over
  // their columns of the faces measured that keep every caption and line whole; Liberation
  // Sans, metric-compatible with Arial, stands in if it is missing. Liberation Serif shares the
  // metrics of Times New Roman (Form puts Nimbus Roman before it for the regular weight).
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Inter Display"), QStringLiteral("Liberation Sans")});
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
