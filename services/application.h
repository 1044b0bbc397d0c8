// Program-wide settings every window relies on: the default font, Qt's own texts in German, and
// the user's decimal separator.
#pragma once

#include <string>

class QApplication;

namespace bio {

// Call once after the QApplication is created, before any window.
void SetUpApplication(QApplication& application);

// The decimal separator of the user's locale, as UTF-8.
std::string DecimalSeparator();

}  // namespace bio
