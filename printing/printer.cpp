#include "printing/printer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <optional>
#include <utility>

#include "forms/painter_surface.h"

namespace bio {
namespace {

// Dots per inch of the printed page: fine enough for the chart, coarse enough that a line of
// one dot, the printer's default width, stays visible.
constexpr int kPrintResolution = 300;

class PdfJob : public PrinterJob {
 public:
  explicit PdfJob(PdfSender send) : send_(std::move(send)) {}

  // Starts the page; false when the writer refuses the layout or the painter cannot begin.
  bool Begin(const QPageLayout& layout) {
    // A print queue lists the job, and a PDF viewer the document, under the program's name.
    writer_.setTitle(QStringLiteral("Biorhythmus"));
    writer_.setResolution(kPrintResolution);
    if (!layout.isValid() || !writer_.setPageLayout(layout) ||
        !document_.open(QIODevice::WriteOnly) || !painter_.begin(&writer_)) {
      return false;
    }
    const QRect area = writer_.pageLayout().paintRectPixels(writer_.resolution());
    surface_.emplace(painter_, area.width(), area.height(), writer_.resolution(),
                     QColor(Qt::white));
    return true;
  }

  DrawingSurface& Page() override { return *surface_; }

  bool EndDoc(QString& error) override {
    if (!painter_.end()) {
      error = QStringLiteral("Die Seite konnte nicht erstellt werden.");
      return false;
    }
    return send_(document_.data(), error);
  }

 private:
  PdfSender send_;
  // The document stays in memory: one page of lines and a few words.
  QBuffer document_;
  QPdfWriter writer_{&document_};
  QPainter painter_;
  std::optional<PainterSurface> surface_;
};

}  // namespace

std::unique_ptr<PrinterJob> BeginPdfJob(const QPageLayout& layout, PdfSender send) {
  auto job = std::make_unique<PdfJob>(std::move(send));
  if (!job->Begin(layout)) {
    return nullptr;
  }
  return job;
}

}  // namespace bio
