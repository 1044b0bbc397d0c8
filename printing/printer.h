// A printer, reached through the same drawing surface as the screen: one page, then EndDoc
// sends it. The page is drawn into a PDF document, which EndDoc hands to whoever prints it (a
// print queue, or a file in the tests).
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

#include "forms/drawing_surface.h"

namespace bio {

class PrinterJob {
 public:
  virtual ~PrinterJob() = default;

  // The page's printable area; its inner size is that area in twips.
  virtual DrawingSurface& Page() = 0;

  // Ends the document, which sends the page; false when it was not sent, with the reason in
  // `error` (German, for the user).
  virtual bool EndDoc(QString& error) = 0;
};

// Takes the finished document, a PDF file's bytes; false when it could not, with the reason in
// `error` (German, for the user).
using PdfSender = std::function<bool(const QByteArray& pdf, QString& error)>;

// Starts a page laid out as `layout` (paper, orientation, and margins around the printable area)
// whose document EndDoc hands to `send`; nothing when the page cannot be made.
std::unique_ptr<PrinterJob> BeginPdfJob(const QPageLayout& layout, PdfSender send);

}  // namespace bio
