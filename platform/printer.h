// The printer, reached through the same drawing surface as the screen: one page, then EndDoc
// sends it. Tests put a PDF file or a recording in place of the default printer.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/drawing_surface.h"

namespace bio {

class PrinterJob {
 public:
  virtual ~PrinterJob() = default;

  // The page's printable area; its inner size is that area in twips.
  virtual DrawingSurface& Page() = 0;

  // Ends the document, which sends the page; false when that failed.
  virtual bool EndDoc() = 0;
};

// A job on the default printer, or nothing with the reason in `error` (German, for the user).
std::unique_ptr<PrinterJob> OpenDefaultPrinter(QString& error);

// A job that prints into a PDF file, through the same drawing as a printer.
std::unique_ptr<PrinterJob> OpenPdfPrinter(const QString& path, QString& error);

using PrinterFactory = std::function<std::unique_ptr<PrinterJob>(QString& error)>;

// Tests only: OpenDefaultPrinter returns what `factory` makes; an empty one restores it.
void ReplacePrinterForTests(PrinterFactory factory);

}  // namespace bio
