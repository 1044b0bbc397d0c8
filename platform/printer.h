// A printer, reached through the same drawing surface as the screen: one page, then EndDoc
// sends it. Which printer is set up by the caller (Services opens the default one).
#pragma once

#include <functional>
#include <memory>

#include "platform/drawing_surface.h"

class QPrinter;

namespace bio {

class PrinterJob {
 public:
  virtual ~PrinterJob() = default;

  // The page's printable area; its inner size is that area in twips.
  virtual DrawingSurface& Page() = 0;

  // Ends the document, which sends the page; false when that failed.
  virtual bool EndDoc() = 0;
};

// Starts a page on a printer that `setUp` has chosen (its name, or a file to print into); nothing
// when the printer refuses.
std::unique_ptr<PrinterJob> BeginPrinterJob(const std::function<void(QPrinter&)>& setUp);

}  // namespace bio
