/*
 * Shows a modal box, or passes the message to the handler kept in one function-local static when
 * that is set.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace bio {
namespace {

MessageBoxHandler& Replacement() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

void MsgBox(const QString& text, const QString& title) {
  if (Replacement()) {
    Replacement()(title, text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
  // Qt would otherwise guess the format and render HTML-like text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ReplaceMessageBoxForTests(MessageBoxHandler handler) {
  Replacement() = std::move(handler);
}

}  // namespace bio
