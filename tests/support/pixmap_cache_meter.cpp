#include "tests/support/pixmap_cache_meter.h"

#include <QImage>
#include <vector>

namespace bio {

void PixmapCacheMeter::Start() {
  // 16 x 16 pixels of 32 bits: the cache counts it as 1 KiB. Kept alive, so the cache never
  // flushes the probes as pixmaps nobody else holds.
  probe_ = QPixmap::fromImage(QImage(16, 16, QImage::Format_RGB32));
  QPixmapCache::clear();
  sentinel_ = QPixmapCache::insert(probe_);
}

int PixmapCacheMeter::UsedKiB() {
  if (!sentinel_.isValid()) {
    return -1;
  }
  std::vector<QPixmapCache::Key> added;
  // A key says whether its pixmap is still cached without counting as a use of it.
  while (sentinel_.isValid() && added.size() <= static_cast<size_t>(QPixmapCache::cacheLimit())) {
    added.push_back(QPixmapCache::insert(probe_));
  }
  for (const QPixmapCache::Key& key : added) {
    QPixmapCache::remove(key);
  }
  // The sentinel went with the probe that took the cache past its limit.
  return QPixmapCache::cacheLimit() - static_cast<int>(added.size());
}

}  // namespace bio
