// The printed page: drawn into a PDF document, which is handed to whoever prints it (a print
// queue, or a file in the tests).
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <functional>

#include "printing/print_queue.h"

namespace bio {

// A print queue lists the job, and a PDF viewer the document, under the program's name.
inline constexpr char kJobTitle[] = "Biorhythmus";

// Takes the finished document, a PDF file's bytes; why it could not (German, for the user), or
// nothing.
using PdfSender = std::function<QString(const QByteArray& pdf)>;

// Draws the page `draw` draws, laid out as `layout` (paper, orientation, and margins around the
// printable area, whose size in twips is the page's inner size), and hands the document to
// `send`; why the page was not printed, or nothing.
QString PrintPdf(const QPageLayout& layout, const PageDrawing& draw, const PdfSender& send);

}  // namespace bio
