// What the windows reach of the world outside the program: today's date, the message box and
// the printer. A window is handed one Services object and asks it alone; the program hands in
// SystemServices(), tests their own, so no global switch decides what a test sees.
#pragma once

#include <QString>
#include <cstdint>

#include "model/date_text.h"
#include "printing/print_queue.h"

namespace bio {

// The program's own title for its messages: every message box bears this one, so a user sees at a
// glance that the box comes from this program.
inline constexpr const char* kMessageTitle = "Bio-Fehlernachricht !";

// A moment of the local clock: its date and its time of day as the clock shows it, in
// milliseconds from 00:00:00.000 to 23:59:59.999.
struct LocalTime {
  DayNumber day = 0;
  std::int32_t millisecond = 0;
};

class Services {
 public:
  virtual ~Services() = default;

  // Now, in the local time zone as it stands at this moment (set anew while the program runs).
  virtual LocalTime Now() = 0;

  // Today's date in the local time zone.
  DayNumber Today() { return Now().day; }

  // Shows `text` in a modal box titled kMessageTitle, with an OK button and no icon; returns when
  // it is closed.
  void MsgBox(const QString& text) { ShowMessage(QString::fromUtf8(kMessageTitle), text); }

  // Prints the page `draw` draws on the default printer without waiting for it (see
  // PrintOnDefaultQueue): `done` hears on the window's thread how it ended. The job belongs to
  // `window` and ends with it.
  virtual void Print(QWidget& window, PageDrawing draw, PrintDone done) = 0;

 protected:
  virtual void ShowMessage(const QString& title, const QString& text) = 0;
};

// The system clock, the screen's message boxes and the default printer.
Services& SystemServices();

}  // namespace bio
