#include "platform/printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

#include "platform/message_box.h"
#include "platform/painter_surface.h"

namespace bio {
namespace {

// Dots per inch of the printed page: fine enough for the chart, coarse enough that a line of
// one dot, the printer's default width, stays visible.
constexpr int kPrintResolution = 300;

class QtPrinterJob : public PrinterJob {
 public:
  // Starts the page on `printer`, which is set up; false when the printer refuses.
  bool Begin() {
    // A print queue lists the job, and a PDF viewer the document, under the program's name.
    printer_.setDocName(QString::fromUtf8(kApplicationTitle));
    printer_.setResolution(kPrintResolution);
    printer_.setFullPage(false);
    if (!painter_.begin(&printer_)) {
      return false;
    }
    const QRectF area = printer_.pageRect(QPrinter::DevicePixel);
    surface_.emplace(painter_, area.width(), area.height(), printer_.resolution(),
                     QColor(Qt::white));
    return true;
  }

  QPrinter& Printer() { return printer_; }
  DrawingSurface& Page() override { return *surface_; }
  bool EndDoc() override { return painter_.end(); }

 private:
  QPrinter printer_{QPrinter::HighResolution};
  QPainter painter_;
  std::optional<PainterSurface> surface_;
};

PrinterFactory& Replacement() {
  static PrinterFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<PrinterJob> OpenDefaultPrinter(QString& error) {
  if (Replacement()) {
    return Replacement()(error);
  }
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    error = QStringLiteral("Es ist kein Drucker eingerichtet.");
    return nullptr;
  }
  auto job = std::make_unique<QtPrinterJob>();
  job->Printer().setPrinterName(info.printerName());
  if (!job->Begin()) {
    error = QStringLiteral("Der Drucker „%1“ ist nicht bereit.").arg(info.printerName());
    return nullptr;
  }
  return job;
}

std::unique_ptr<PrinterJob> OpenPdfPrinter(const QString& path, QString& error) {
  auto job = std::make_unique<QtPrinterJob>();
  job->Printer().setOutputFormat(QPrinter::PdfFormat);
  job->Printer().setOutputFileName(path);
  job->Printer().setPageSize(QPageSize(QPageSize::A4));
  job->Printer().setPageOrientation(QPageLayout::Portrait);
  if (!job->Begin()) {
    error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(path);
    return nullptr;
  }
  return job;
}

void ReplacePrinterForTests(PrinterFactory factory) {
  Replacement() = std::move(factory);
}

}  // namespace bio
