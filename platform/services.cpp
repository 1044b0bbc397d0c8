#include "platform/services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <ctime>

#include "platform/fonts.h"

namespace bio {
namespace {

class System : public Services {
 public:
  DayNumber Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DayNumberFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  }

  std::unique_ptr<PrinterJob> OpenDefaultPrinter(QString& error) override {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
      error = QStringLiteral("Es ist kein Drucker eingerichtet.");
      return nullptr;
    }
    std::unique_ptr<PrinterJob> job = BeginPrinterJob([&](QPrinter& printer) {
      printer.setPrinterName(info.printerName());
      // The paper the printer is set up for, upright as the printer defines it (Letter, A4, or
      // a sheet wider than high such as Ledger). Left alone, Qt keeps the size it starts with
      // whenever the printer also has it, so a Letter printer would get an A4 page.
      printer.setPageSize(info.defaultPageSize());
    });
    if (!job) {
      error = QStringLiteral("Der Drucker „%1“ ist nicht bereit.").arg(info.printerName());
    }
    return job;
  }

 protected:
  void ShowMessage(const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A message may name a file or a printer, in any script.
    box.setFont(CoveringText(box.font(), text));
    box.exec();
  }
};

}  // namespace

Services& SystemServices() {
  static System system;
  return system;
}

}  // namespace bio
