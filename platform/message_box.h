// Modal message boxes with an OK button and no icon. Tests replace the box with a recorder, so
// nothing blocks and every title and text can be checked.
#pragma once

#include <QString>
#include <functional>

namespace bio {

// The program's own title, borne by message boxes that name no other.
inline constexpr const char* kApplicationTitle = "Biorhythmus";

// Shows `text` and returns when the user has closed the box.
void MsgBox(const QString& text, const QString& title = QString::fromUtf8(kApplicationTitle));

using MessageBoxHandler = std::function<void(const QString& title, const QString& text)>;

// Tests only: every message goes to `handler` instead of the screen; an empty one restores it.
void ReplaceMessageBoxForTests(MessageBoxHandler handler);

}  // namespace bio
