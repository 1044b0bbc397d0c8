// Printing on the default CUPS queue without the window waiting: the whole conversation with the
// print server runs on a thread of the job's own, and its end comes back to the window as an event.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace bio {

class DrawingSurface;

// Draws the page, on the job's thread: it may use nothing of the window but what it holds itself.
using PageDrawing = std::function<void(DrawingSurface& page)>;

// Told on the window's thread when the job is over: nothing when the queue took it (a stopped
// queue holds it), else why the page was not printed (German sentences, for the user).
using PrintDone = std::function<void(const QString& failure)>;

// Starts a job that prints the page `draw` draws on the queue's default paper and tells `done`,
// and returns at once. The job belongs to `window`, which a password prompt is shown over; it
// ends with the window, within a second or two, and then tells nothing.
void PrintOnDefaultQueue(QWidget& window, PageDrawing draw, PrintDone done);

}  // namespace bio
