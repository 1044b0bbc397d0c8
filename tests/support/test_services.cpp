/*
 * Implements the services by recording or delegating: a message is stored with whether a window
 * was visible, and a print job comes from the function the test supplied. The PDF job hands its
 * finished bytes to a callback that writes the file.
 */
#include "tests/support/test_services.h"

#include <QApplication>
#include <QSaveFile>
#include <QWidget>
#include <algorithm>

namespace bio {

std::unique_ptr<PrinterJob> TestServices::OpenDefaultPrinter(QString& error) {
  // Calling an empty std::function would throw, so no printer becomes an error text and a null
  // job.
  if (!printer) {
    error = QStringLiteral("Es ist kein Drucker eingerichtet.");
    return nullptr;
  }
  return printer(error);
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
  const bool shown =
      std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
  messages.append({title, text, shown});
}

std::unique_ptr<PrinterJob> OpenPdfPrinter(const QString& path) {
  const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point);
  // The path is captured by value because the callback can outlive this call.
  return BeginPdfJob(a4, [path](const QByteArray& pdf, QString& error) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failed write leaves an existing file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
      error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(path);
      return false;
    }
    return true;
  });
}

}  // namespace bio
