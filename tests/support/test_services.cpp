#include "tests/support/test_services.h"

#include <QApplication>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

namespace bio {

std::unique_ptr<PrinterJob> TestServices::OpenDefaultPrinter(QString& error) {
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
  return BeginPrinterJob([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
  });
}

}  // namespace bio
