// The program's icons: 32 x 32 pixels in the classic 16 colours, drawn here as XPM sources, and
// offered at 64 and 128 pixels as well, each pixel scaled to a sharp square. Each is made once per
// application object, on its first use, which needs the QApplication, and shared by every window
// (forms/shared_palettes_and_icons.h).
#pragma once

#include <QIcon>

namespace bio {

// A white wave crossing a dark green grid on black, in a grey frame: the main and info windows.
QIcon ProgramIcon();

// A tilted pad, yellow above and white below, with rings along its top edge: the calendar window.
QIcon CalendarIcon();

}  // namespace bio
