#include "platform/printer.h"

#include <QPainter>
#include <QPrinter>
#include <optional>

#include "platform/services.h"
#include "platform/painter_surface.h"

namespace bio {
namespace {

// Dots per inch of the printed page: fine enough for the chart, coarse enough that a line of
// one dot, the printer's default width, stays visible.
constexpr int kPrintResolution = 300;

class QtPrinterJob : public PrinterJob {
 public:
  // Starts the page on `printer_`, which is set up; false when the printer refuses.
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

}  // namespace

std::unique_ptr<PrinterJob> BeginPrinterJob(const std::function<void(QPrinter&)>& setUp) {
  auto job = std::make_unique<QtPrinterJob>();
  setUp(job->Printer());
  if (!job->Begin()) {
    return nullptr;
  }
  return job;
}

}  // namespace bio
