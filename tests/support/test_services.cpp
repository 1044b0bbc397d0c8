/*
 * Stands in for the program's services in tests: printing goes to a function the test supplies,
 * and messages are recorded instead of shown. A printer answers with an error text, empty on
 * success, which Print hands to done.
 */
#include "tests/support/test_services.h"

#include <QApplication>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "printing/printer.h"

namespace bio {

void TestServices::Print(QWidget& window, PageDrawing draw, PrintDone done) {
  // A queue takes precedence and receives done itself, so the test decides when printing ends;
  // otherwise done runs before Print returns.
  if (queue) {
    queue(window, std::move(draw), std::move(done));
  } else {
    done(printer ? printer(draw) : QStringLiteral("Es ist kein Drucker eingerichtet."));
  }
}

QStringList TestServices::MessageTexts() const {
  QStringList texts;
  for (const Message& message : messages) {
    texts.append(message.text);
  }
  return texts;
}

void TestServices::ShowMessage(const QString& title, const QString& text) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  // Recorded at the moment of the message, since windows may open or close afterwards.
  const bool shown =
      std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
  messages.append({title, text, shown});
}

TestPrinter PdfFilePrinter(const QString& path) {
  return [path](const PageDrawing& draw) {
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Point);
    return PrintPdf(a4, draw, [path](const QByteArray& pdf) {
      QSaveFile file(path);
      // QSaveFile replaces the target only on commit, so a failed or short write leaves an earlier
      // file as it was.
      if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(path);
      }
      return QString();
    });
  };
}

}  // namespace bio
