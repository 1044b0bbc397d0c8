// The text box of the windows: a QLineEdit that takes text the way the windows' key rules expect
// rather than the way Qt does by default.
//
// TextBox raises KeyPress with a character code before anything is inserted, and the handler
// can refuse the key by setting the code to 0. Clipboard, undo and select-all keys arrive as
// their control codes (Ctrl+V and Shift+Insert as 22) and do their edit only if the handler lets
// them through (a box without a handler keeps them); other control codes edit nothing. Every
// paste, by key, menu or middle button, types the text through KeyPress character by character,
// and so does whatever a dead key, a compose sequence or an input method commits, and whatever
// an assistive tool writes (text_box/text_box_accessible.h); text still being composed is not
// shown, and no text is dropped in. The maximum length limits typing only: text set by code is
// never cut.
//
// TextBox raises Change for every change of its text, by the user or by code, before the
// setting call returns; setting the text it already holds raises nothing. A typed character
// tells a screen reader what it would hear from a plain line edit, and no more.
//
// A box can do without undo, where its KeyPress refuses Ctrl+Z: then nothing undoes, and the
// history Qt keeps of its edits (every one, until code sets the text) never grows with use. It
// is dropped as undo is switched off, when a character goes into the empty box or over all of
// its text, when the focus has left the box, and when code sets its text.
//
// A box can say it takes digits (and full stops): input methods and on-screen keyboards are told
// so, and told to predict nothing and capitalise nothing. Such a box takes the full-width digits
// and full stop and the ideographic full stop an East Asian input method commits as the ASCII
// characters they stand for, by whatever way they come in. A commit that replaces text around
// the cursor, and an assistive tool's write, is typed over that text as over a selection: the
// text goes only when a character is let in (a write of no characters only when KeyPress lets a
// backspace through), so one the box refuses leaves the text, the cursor and the selection as
// they were.
#pragma once

#include <QLineEdit>

namespace bio {

// What a box takes, as input methods are told.
enum class TextInput { kText, kDigits, kDigitsAndFullStops };

class TextBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);

  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }

  // Characters typing may bring in; 0 for no limit.
  void SetTypingLimit(int characters) { typingLimit_ = characters; }

  void SetInput(TextInput input);

  // Inserts the characters one by one as if typed, each through KeyPress and the length limit.
  void Type(const QString& characters);
  // Types the characters over the text from `start` to `end` (the part within the text), as
  // over a selection; see above.
  void TypeOver(int start, int end, const QString& characters);

  // Where the character at `offset` is drawn, in the box's coordinates; empty past the text.
  QRect CharacterRect(int offset) const;

  // false: the box does without undo; see above.
  void SetUndoEnabled(bool enabled);

 signals:
  void Change();
  void KeyPress(int& keyAscii);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The cursor and the selection, as the box can be given them again.
  struct Cursor {
    int position;
    int selectionStart;  // -1: nothing selected
    int selectionLength;
  };

  void TypeCharacter(int keyAscii);
  void Edit(int controlCode);
  void InsertCharacter(char32_t character);
  void ForgetEdits();
  Cursor SavedCursor() const;
  void RestoreCursor(const Cursor& cursor);

  int typingLimit_ = 0;
  TextInput input_ = TextInput::kText;
  bool undoEnabled_ = true;
};

}  // namespace bio
