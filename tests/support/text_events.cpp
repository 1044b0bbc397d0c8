#include "tests/support/text_events.h"

// Qt 6.4 to 6.11 have no public call that switches accessibility on: QAccessible::setActive()
// tells the observers, not the platform's object that QAccessible::isActive() asks, and on the
// offscreen platform no assistive tool can switch it on. So this file alone reads Qt's private
// headers, to switch it on as Qt's own tests do.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>

namespace bio {
namespace {

// The update handler is a plain function pointer and carries no state, so the current recorder's
// list is reached through this global.
QList<std::pair<const QObject*, QString>>* recorded = nullptr;

void Record(QAccessibleEvent* event) {
  QString text;
  switch (event->type()) {
    case QAccessible::TextInserted: {
      const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      text = QStringLiteral("insert %1 %2")
                 .arg(inserted->changePosition())
                 .arg(inserted->textInserted());
      break;
    }
    case QAccessible::TextRemoved: {
      const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      text =
          QStringLiteral("remove %1 %2").arg(removed->changePosition()).arg(removed->textRemoved());
      break;
    }
    case QAccessible::TextUpdated: {
      const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
      // Both texts go into one arg() call, so a "%3" typed into the removed text is not taken for
      // a placeholder.
      text = QStringLiteral("update %1 %2 -> %3")
                 .arg(updated->changePosition())
                 .arg(updated->textRemoved(), updated->textInserted());
      break;
    }
    default:
      return;
  }
  recorded->append({event->object(), text});
}

QPlatformAccessibility* Accessibility() {
  return QGuiApplicationPrivate::platformIntegration()->accessibility();
}

}  // namespace

// The earlier state is read before activation, so the destructor can restore it.
TextEvents::TextEvents() : wasActive_(Accessibility() && Accessibility()->isActive()) {
  Q_ASSERT(!recorded);
  recorded = &events_;
  QAccessible::installUpdateHandler(Record);
  // Qt tells nobody of a change while no assistive tool has switched accessibility on.
  Q_ASSERT(Accessibility());
  Accessibility()->setActive(true);
}

TextEvents::~TextEvents() {
  QAccessible::installUpdateHandler(nullptr);
  Accessibility()->setActive(wasActive_);
  recorded = nullptr;
}

// Objects are compared by address and not dereferenced, so a recorded one may have been destroyed
// since.
QStringList TextEvents::Of(const QObject* object) const {
  QStringList events;
  for (const auto& [source, text] : events_) {
    if (source == object) {
      events.append(text);
    }
  }
  return events;
}

}  // namespace bio
