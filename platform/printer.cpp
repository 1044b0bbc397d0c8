#include "platform/printer.h"

#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>
#include <optional>

#include "platform/painter_surface.h"

namespace bio {
namespace {

// Dots per inch of the printed page: fine enough for the chart, coarse enough that a line of
// one dot, the printer's default width, stays visible.
constexpr int kPrintResolution = 300;

// Qt (6.4 to 6.8) names a page's orientation to CUPS only when it is landscape. A portrait page
// then takes the queue's default orientation: on a queue set to landscape (4) the chart comes out
// upside down at the foot of the page. So the job names the orientation the page is laid out
// for, among the CUPS options that Qt's CUPS engine keeps under a key of its own
// (PPK_CupsOptions, 0xfe00, in its private qcups_p.h); other engines, such as Qt's PDF writer,
// ignore the key.
void NameTheOrientation(QPrinter& printer) {
  constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  QPrintEngine* engine = printer.printEngine();
  QStringList options = engine->property(kCupsOptions).toStringList();
  const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
  options << QStringLiteral("orientation-requested")
          << (portrait ? QStringLiteral("3") : QStringLiteral("4"));
  engine->setProperty(kCupsOptions, options);
}

class QtPrinterJob : public PrinterJob {
 public:
  // Starts the page on `printer_`, which is set up; false when the printer refuses.
  bool Begin() {
    // A print queue lists the job, and a PDF viewer the document, under the program's name.
    printer_.setDocName(QStringLiteral("Biorhythmus"));
    printer_.setResolution(kPrintResolution);
    printer_.setFullPage(false);
    NameTheOrientation(printer_);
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
