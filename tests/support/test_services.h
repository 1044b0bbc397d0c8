// The services the tests hand to the windows: the clock pinned, every message box recorded instead
// of shown, and the printer the test chooses (none by default).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "services/services.h"

namespace bio {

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
  // Makes the print job; empty: no printer is set up.
  std::function<std::unique_ptr<PrinterJob>(QString& error)> printer;

  LocalTime Now() override { return {today, millisecond}; }
  std::unique_ptr<PrinterJob> OpenDefaultPrinter(QString& error) override;
  QStringList MessageTexts() const;

 protected:
  void ShowMessage(const QString& title, const QString& text) override;
};

// A job that prints an A4 portrait page, with Qt's margins of 10 points, into the PDF file at
// `path`, through the same drawing as a printer; its EndDoc fails when the file cannot be written.
std::unique_ptr<PrinterJob> OpenPdfPrinter(const QString& path);

}  // namespace bio
