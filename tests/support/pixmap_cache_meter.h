// What Qt's pixmap cache holds, measured from outside: Qt 6.8 has no counter of its own for it.
#pragma once

#include <QPixmap>
#include <QPixmapCache>

namespace bio {

class PixmapCacheMeter {
 public:
  // Empties the cache and marks the start with a sentinel pixmap of 1 KiB, which nothing reads,
  // so it stays the least recently used entry.
  void Start();

  // The KiB taken by what was put in the cache since Start(): pixmaps of 1 KiB are added until
  // the cache, at its limit, drops its least recently used entry, the sentinel; then they are
  // taken out again. Another measurement needs another Start(). -1 when the cache dropped the
  // sentinel by itself: Qt trims its least recently used entries on a timer (every 30 s or so
  // while it is in use), so a measurement that takes longer may not tell.
  int UsedKiB();

 private:
  QPixmap probe_;
  QPixmapCache::Key sentinel_;
};

}  // namespace bio
