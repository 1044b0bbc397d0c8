#include "text_box/text_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "text_box/text_box_accessible.h"

namespace bio {
namespace {

// Control codes that edit when KeyPress lets them through, as in a classic text box.
constexpr int kSelectAll = 1;  // Ctrl+A
constexpr int kCopy = 3;       // Ctrl+C
constexpr int kBackspace = 8;
constexpr int kPaste = 22;  // Ctrl+V
constexpr int kCut = 24;    // Ctrl+X
constexpr int kUndo = 26;   // Ctrl+Z
constexpr int kFirstPrintable = 32;

bool IsControlCode(uint character) {
  return character < kFirstPrintable || character == 127;
}

// The full-width forms of "0" to "9" and of the full stop, and the ideographic full stop (what a
// Japanese input method in kana mode commits for "."), as East Asian input methods commit them,
// as the ASCII characters; any other character as it is.
uint AsciiDigitOrFullStop(uint character) {
  constexpr uint kFullWidthZero = 0xff10;
  constexpr uint kFullWidthNine = 0xff19;
  constexpr uint kFullWidthFullStop = 0xff0e;
  constexpr uint kIdeographicFullStop = 0x3002;
  if (character >= kFullWidthZero && character <= kFullWidthNine) {
    return '0' + (character - kFullWidthZero);
  }
  const bool fullStop = character == kFullWidthFullStop || character == kIdeographicFullStop;
  return fullStop ? uint{'.'} : character;
}

// The character code a key stands for, as a classic text box reports it: printable characters,
// backspace 8, Enter 13, Escape 27, Ctrl with a letter its control code (Ctrl+V 22); the other
// clipboard shortcuts (Shift+Insert, ...) the code of the same edit. Nothing for keys that type
// no character (arrows, Home, Delete, ...), which keep their editing use.
std::optional<int> KeyAsciiOf(const QKeyEvent& event) {
  for (const auto& [shortcut, keyAscii] : {std::pair{QKeySequence::Paste, kPaste},
                                           {QKeySequence::Copy, kCopy},
                                           {QKeySequence::Cut, kCut},
                                           {QKeySequence::Undo, kUndo},
                                           {QKeySequence::SelectAll, kSelectAll}}) {
    if (event.matches(shortcut)) {
      return keyAscii;
    }
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
    return std::nullopt;
  }
  switch (event.key()) {
    case Qt::Key_Backspace:
      return (modifiers & Qt::ControlModifier) ? 127 : kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      break;
  }
  if (modifiers & Qt::ControlModifier) {
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
      return event.key() - Qt::Key_A + 1;
    }
    return std::nullopt;
  }
  const QList<uint> characters = event.text().toUcs4();
  if (characters.isEmpty() || IsControlCode(characters.front())) {
    return std::nullopt;
  }
  return static_cast<int>(characters.front());
}

// Assistive tools write through our interface, not Qt's, which would set the text directly. While
// a screen reader listens, Qt asks for a box's interface as the box is being set up and keeps the
// first it gets, so the factory is in place before a box is built. Qt installs it once, however
// often it is asked.
QWidget* WithAccessibleTextBoxes(QWidget* parent) {
  QAccessible::installFactory(AccessibleTextBox);
  return parent;
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(WithAccessibleTextBoxes(parent)) {
  // Every way in goes through KeyPress. Input methods stay on: Qt's own support for dead keys and
  // compose sequences sends what they make to every line edit as an input method's commit, even
  // to one that asks for none, and a box that refused them would take a dead key's second key
  // alone (^ then 1 would type 1). No text is dropped in.
  setAcceptDrops(false);
  // Qt would cut text set by code to 32767 characters; the typing limit is our own.
  setMaxLength(std::numeric_limits<int>::max());
  connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

void TextBox::SetInput(TextInput input) {
  input_ = input;
  Qt::InputMethodHints hints = Qt::ImhNone;
  if (input != TextInput::kText) {
    hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
            (input == TextInput::kDigits ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
  }
  setInputMethodHints(hints);
}

// A pasted text brings in its characters only: its line ends, tabs and other control codes are
// no keys (a pasted Ctrl+V would paste again).
void TextBox::Type(const QString& characters) {
  for (uint character : characters.toUcs4()) {
    if (input_ != TextInput::kText) {
      character = AsciiDigitOrFullStop(character);
    }
    if (!IsControlCode(character)) {
      TypeCharacter(static_cast<int>(character));
    }
  }
}

void TextBox::SetUndoEnabled(bool enabled) {
  undoEnabled_ = enabled;
  ForgetEdits();
}

// The text a commit replaces lies around the cursor, its start counted from the cursor.
void TextBox::inputMethodEvent(QInputMethodEvent* event) {
  event->accept();
  if (event->replacementStart() == 0 && event->replacementLength() == 0) {
    Type(event->commitString());
    return;
  }
  const int from = cursorPosition() + event->replacementStart();
  TypeOver(from, from + event->replacementLength(), event->commitString());
}

void TextBox::TypeOver(int start, int end, const QString& characters) {
  const int size = static_cast<int>(text().size());
  start = std::clamp(start, 0, size);
  const int length = std::clamp(end, start, size) - start;
  const Cursor before = SavedCursor();
  const QString textBefore = text();
  if (length > 0) {
    setSelection(start, length);
  } else {
    setCursorPosition(start);
  }
  if (characters.isEmpty()) {
    if (length > 0) {
      TypeCharacter(kBackspace);
    }
  } else {
    Type(characters);
  }
  if (text() == textBefore) {
    RestoreCursor(before);
  }
}

// Measured from the cursor, which Qt places after alignment and scrolling (within a pixel: Qt's
// cursor rectangle is centred on it), in the box's font.
QRect TextBox::CharacterRect(int offset) const {
  const QString content = text();
  if (offset < 0 || offset >= content.size()) {
    return {};
  }
  const QFontMetrics metrics(font());
  const QRect cursor = cursorRect();
  const int left = cursor.center().x() + metrics.horizontalAdvance(content.left(offset)) -
                   metrics.horizontalAdvance(content.left(cursorPosition()));
  return {left, cursor.top(), metrics.horizontalAdvance(content.mid(offset, 1)), cursor.height()};
}

// Qt drops a box's history only when its text is set, and reports every setting to screen
// readers as the whole text deleted and inserted again. So the box forgets once the focus has
// gone on to another control, where a screen reader no longer listens to it.
void TextBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (!undoEnabled_ && event->reason() != Qt::PopupFocusReason) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!hasFocus()) {
            ForgetEdits();
          }
        },
        Qt::QueuedConnection);
  }
}

// Set to the text it holds, the box raises no Change; the cursor and the selection go back where
// they were.
void TextBox::ForgetEdits() {
  if (undoEnabled_ || !isUndoAvailable()) {
    return;
  }
  const Cursor cursor = SavedCursor();
  setText(text());
  RestoreCursor(cursor);
}

TextBox::Cursor TextBox::SavedCursor() const {
  return {cursorPosition(), selectionStart(), static_cast<int>(selectedText().size())};
}

void TextBox::RestoreCursor(const Cursor& cursor) {
  if (cursor.selectionStart < 0) {
    setCursorPosition(cursor.position);
  } else if (cursor.position == cursor.selectionStart) {
    setSelection(cursor.selectionStart + cursor.selectionLength, -cursor.selectionLength);
  } else {
    setSelection(cursor.selectionStart, cursor.selectionLength);
  }
}

void TextBox::keyPressEvent(QKeyEvent* event) {
  const std::optional<int> keyAscii = KeyAsciiOf(*event);
  if (!keyAscii) {
    // Redo could bring back a text KeyPress refused; Alt keys belong to access keys.
    if (event->matches(QKeySequence::Redo) || (event->modifiers() & Qt::AltModifier)) {
      event->accept();
    } else {
      QLineEdit::keyPressEvent(event);
    }
    return;
  }
  event->accept();
  if (IsControlCode(static_cast<uint>(*keyAscii))) {
    TypeCharacter(*keyAscii);
  } else {
    // A key can bring several characters, as a compose sequence can.
    Type(event->text());
  }
}

void TextBox::TypeCharacter(int keyAscii) {
  emit KeyPress(keyAscii);
  if (IsControlCode(static_cast<uint>(keyAscii))) {
    Edit(keyAscii);
  } else if (typingLimit_ <= 0 || text().size() - selectedText().size() < typingLimit_) {
    InsertCharacter(static_cast<char32_t>(keyAscii));
  }
}

// The editing codes a handler lets through do their edit; other control codes edit nothing.
void TextBox::Edit(int controlCode) {
  switch (controlCode) {
    case kBackspace:
      backspace();
      break;
    case kSelectAll:
      selectAll();
      break;
    case kCopy:
      copy();
      break;
    case kCut:
      cut();
      break;
    case kPaste:
      Type(QApplication::clipboard()->text(QClipboard::Clipboard));
      break;
    case kUndo:
      if (undoEnabled_) {
        undo();
      }
      break;
  }
}

// Into an empty box, or over all of its text, a box without undo sets the character as its
// text, which drops Qt's record of the edits before. A screen reader hears what Qt would have
// said: the old text deleted and the character inserted; Change comes once.
void TextBox::InsertCharacter(char32_t character) {
  const QString typed = QString::fromUcs4(&character, 1);
  if (undoEnabled_ || selectedText().size() < text().size()) {
    insert(typed);
    return;
  }
  if (!text().isEmpty()) {
    const QSignalBlocker oneChange(this);
    setText(QString());
  }
  setText(typed);
}

// Our own menu rather than Qt's: its paste types the clipboard through KeyPress, and it offers
// no undo, which could bring back a text no key would have let in.
void TextBox::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [menu](const char* name, const QString& caption, bool enabled, auto slot) {
    QAction* action = menu->addAction(caption, slot);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
  };
  const bool selected = hasSelectedText();
  const QString clipboard = QApplication::clipboard()->text(QClipboard::Clipboard);
  add("edit-cut", QStringLiteral("Ausschneiden"), selected, [this] { cut(); });
  add("edit-copy", QStringLiteral("Kopieren"), selected, [this] { copy(); });
  add("edit-paste", QStringLiteral("Einfügen"), !clipboard.isEmpty(),
      [this, clipboard] { Type(clipboard); });
  add("edit-delete", QStringLiteral("Löschen"), selected, [this] { del(); });
  menu->addSeparator();
  add("select-all", QStringLiteral("Alles auswählen"), !text().isEmpty(), [this] { selectAll(); });
  menu->popup(event->globalPos());
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) {
      Type(clipboard->text(QClipboard::Selection));
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

}  // namespace bio
