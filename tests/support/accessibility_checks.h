// What the accessibility tests read of a window: the texts a screen reader speaks, taken through
// Qt's accessibility interface as an assistive tool takes them, and the way the Tab key walks.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <algorithm>

namespace bio {

// The name or description a screen reader reads for `widget`; "(none)" without an interface.
inline QString SpokenText(QWidget* widget, QAccessible::Text kind) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(kind) : QStringLiteral("(none)");
}

// The named controls of `window` a keyboard user acts on: the visible and enabled buttons, text
// boxes and lists, sorted by name.
inline QStringList KeyboardControls(QWidget* window) {
  QStringList names;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    const bool acts = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                      qobject_cast<QAbstractItemView*>(widget);
    if (acts && !widget->objectName().isEmpty() && widget->isVisibleTo(window) &&
        widget->isEnabled()) {
      names << widget->objectName();
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The controls the focus visits as Tab is pressed from `first` until the focus comes back to it;
// the list ends in "(no way back)" when it has not come back after `limit` presses.
inline QStringList TabCycle(QWidget* first, int limit = 100) {
  QWidget* window = first->window();
  first->setFocus(Qt::TabFocusReason);
  QStringList visited;
  for (int press = 0; press < limit; ++press) {
    QWidget* focused = window->focusWidget();
    visited << (focused ? focused->objectName() : QStringLiteral("(no focus)"));
    QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
    if (window->focusWidget() == first) {
      return visited;
    }
  }
  visited << QStringLiteral("(no way back)");
  return visited;
}

// Presses Tab until the control named `name` has the focus, as a keyboard user reaches it;
// nullptr when the tab chain never gets there.
inline QWidget* TabTo(QWidget* window, const QString& name, int limit = 100) {
  for (int press = 0; press < limit; ++press) {
    QWidget* focused = window->focusWidget();
    if (focused && focused->objectName() == name) {
      return focused;
    }
    QTest::keyClick(focused ? focused : window, Qt::Key_Tab);
  }
  return nullptr;
}

}  // namespace bio
