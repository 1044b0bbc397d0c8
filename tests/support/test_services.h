// The services the tests hand to the windows: the clock pinned, every message box recorded instead
// of shown, and the printer the test chooses (none by default).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "services/services.h"

namespace bio {

// A printer of the test's own: draws the page at once, on the window's thread, and says why it
// was not printed, or nothing.
using TestPrinter = std::function<QString(const PageDrawing& draw)>;

class TestServices : public Services {
 public:
  struct Message {
    QString title;
    QString text;
    bool windowShown;  // a window of the program was on the screen when the box came
  };

  // The clock: today, and the milliseconds since its midnight (noon, far from the day's turn,
  // unless a test moves it).
  DayNumber today = DayNumberOf("13.12.2026");
  std::int32_t millisecond = 12 * 60 * 60 * 1000;
  QList<Message> messages;
  // The printer; empty: no printer is set up.
  TestPrinter printer;
  // Where set, printing goes there instead, as the system's does.
  std::function<void(QWidget& window, PageDrawing draw, PrintDone done)> queue;

  LocalTime Now() override { return {today, millisecond}; }
  void Print(QWidget& window, PageDrawing draw, PrintDone done) override;
  QStringList MessageTexts() const;

 protected:
  void ShowMessage(const QString& title, const QString& text) override;
};

// A printer that prints an A4 portrait page, with margins of 10 points, into the PDF file at
// `path`, through the same drawing as a print queue; it fails when the file cannot be written.
TestPrinter PdfFilePrinter(const QString& path);

}  // namespace bio
