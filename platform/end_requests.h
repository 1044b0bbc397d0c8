// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP, and the end of the
// desktop session. Each runs the given exit sequence on the event loop, as the user's own
// "Beenden" would, so a date typed in this run is saved and the program ends with 0. The signal
// handlers only write a byte to a pipe; Qt is called from the loop, never from a handler.
//
// A lost connection to the display is no request: Qt ends the program at once with exit(1).
// `lastStep` then runs from exit, with the windows gone from the screen: it may save, but must
// show nothing. It does not run once the event loop has ended normally.
#pragma once

#include <functional>

namespace bio {

// Call once, after the QApplication is created.
void EndOnRequest(std::function<void()> exitSequence, std::function<void()> lastStep);

}  // namespace bio
