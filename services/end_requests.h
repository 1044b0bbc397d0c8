// Requests from outside to end the program: SIGTERM, SIGINT and SIGHUP, and the end of the
// desktop session. Each runs the given exit sequence on the event loop, as the user's own
// "Beenden" would, so a date typed in this run is saved and the program ends with 0. The signal
// handlers only write a byte to a pipe; Qt is called from the loop, never from a handler.
//
// A lost connection to the display is no request: Qt ends the program at once (exit or _exit,
// depending on the platform), and nothing of the program runs any more. What must outlive that
// is saved before, while the program runs.
#pragma once

#include <functional>

namespace bio {

// Call once, after the QApplication is created.
void EndOnRequest(std::function<void()> exitSequence);

}  // namespace bio
