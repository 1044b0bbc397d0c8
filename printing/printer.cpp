#include "printing/printer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "forms/painter_surface.h"

namespace bio {
namespace {

// Dots per inch of the printed page: fine enough for the chart, coarse enough that a line of
// one dot, the printer's default width, stays visible.
constexpr int kPrintResolution = 300;

}  // namespace

QString PrintPdf(const QPageLayout& layout, const PageDrawing& draw, const PdfSender& send) {
  const QString noPage = QStringLiteral("Die Seite konnte nicht erstellt werden.");
  // The document stays in memory: one page of lines and a few words.
  QBuffer document;
  QPdfWriter writer(&document);
  writer.setTitle(QString::fromUtf8(kJobTitle));
  writer.setResolution(kPrintResolution);
  QPainter painter;
  if (!layout.isValid() || !writer.setPageLayout(layout) || !document.open(QIODevice::WriteOnly) ||
      !painter.begin(&writer)) {
    return noPage;
  }
  const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
  PainterSurface page(painter, area.width(), area.height(), writer.resolution(), Qt::white);
  draw(page);
  if (!painter.end()) {
    return noPage;
  }
  return send(document.data());
}

}  // namespace bio
