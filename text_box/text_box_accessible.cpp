#include "text_box/text_box_accessible.h"

#include <QAccessibleWidget>

#include "text_box/text_box.h"

namespace bio {
namespace {

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
      default:
        return QAccessibleWidget::interface_cast(type);
    }
  }

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Value ? Box()->Text() : QAccessibleWidget::text(kind);
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Value) {
      replaceText(0, characterCount(), text);
    } else {
      QAccessibleWidget::setText(kind, text);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
  }

  // The text.
  QString text(int startOffset, int endOffset) const override {
    return startOffset > endOffset ? QString()
                                   : Box()->Text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Box()->Text().size()); }
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
  }

  // The cursor and the one selection a line edit has.
  int cursorPosition() const override { return Box()->cursorPosition(); }
  void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
  int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && Box()->hasSelectedText()) {
      *startOffset = Box()->selectionStart();
      *endOffset = *startOffset + static_cast<int>(Box()->selectedText().size());
    }
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) {
      Box()->setSelection(startOffset, endOffset - startOffset);
    }
  }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) {
      Box()->deselect();
    }
  }

  // Where the characters are on the screen.
  QRect characterRect(int offset) const override {
    const QRect rect = Box()->CharacterRect(offset);
    return rect.isNull() ? rect : rect.translated(Box()->mapToGlobal(QPoint()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    Box()->setCursorPosition(endIndex);
    Box()->setCursorPosition(startIndex);
  }

  // Writes, typed as the user would type them.
  void deleteText(int startOffset, int endOffset) override {
    Box()->TypeOver(startOffset, endOffset, QString());
  }
  void insertText(int offset, const QString& text) override {
    Box()->TypeOver(offset, offset, text);
  }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    Box()->TypeOver(startOffset, endOffset, text);
  }

 private:
  TextBox* Box() const { return static_cast<TextBox*>(widget()); }
};

}  // namespace

QAccessibleInterface* AccessibleTextBox(const QString&, QObject* object) {
  auto* box = qobject_cast<TextBox*>(object);
  return box ? new TextBoxAccessible(box) : nullptr;
}

}  // namespace bio
