// What a screen reader is told while text changes: Qt's accessibility events of inserted,
// removed and replaced text, recorded in the process as the accessibility bridge receives them.
// The bridge sends an insertion or a removal as one text-changed event, a replacement as two
// (the old text deleted, the new one inserted).
#pragma once

#include <QObject>
#include <QStringList>

namespace bio {

class TextEvents {
 public:
  // Records from now on, with Qt's accessibility switched on as a screen reader switches it on.
  // One recorder at a time.
  TextEvents();
  ~TextEvents();
  TextEvents(const TextEvents&) = delete;
  TextEvents& operator=(const TextEvents&) = delete;

  // The events about `object` so far, in order: "insert 3 d", "remove 0 abc",
  // "update 0 abc -> abd" (position, then the text).
  QStringList Of(const QObject* object) const;
  void Clear() { events_.clear(); }

 private:
  QList<std::pair<const QObject*, QString>> events_;
  bool wasActive_;
};

}  // namespace bio
