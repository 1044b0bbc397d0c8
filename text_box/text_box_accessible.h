// What assistive tools (screen readers, on-screen keyboards, voice input) read of a text box and
// write into it, in place of Qt's own interface for line edits: every write (set text, insert,
// delete, replace) is typed over the text it replaces, through KeyPress and the typing limit, as
// an input method's replacing commit is; a write KeyPress refuses leaves the box as it was. Qt's
// interface methods report nothing back, so a tool learns what was written by reading the text.
//
// The text reads as one run without attributes, whatever the offset asked about. Qt's own line
// edit interface reports an empty run at each offset (Qt 6.4; our interface serves every
// version), from which Orca builds the line it speaks and drops the last character.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace bio {

// The factory for QAccessible::installFactory: an interface for a TextBox, nullptr for any other
// object.
QAccessibleInterface* AccessibleTextBox(const QString& className, QObject* object);

}  // namespace bio
