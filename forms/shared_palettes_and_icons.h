// Shared button palettes and window icons: the one place for the workarounds Qt's pixmap cache
// needs, each handing out one shared copy where Qt would otherwise make a cache key for every
// copy.
//
// Qt 6.4 (Debian 12) never forgets a key of QPixmapCache: when the cache evicts a pixmap,
// QPMCache::flushDetachedPixmaps skips its key, already marked invalid, so the key table grows
// for good. Styles and icons make their keys from the identity of a palette (QPalette::cacheKey)
// or of a pixmap, and every new window brings new copies of the same colours and pictures, each
// adding keys no one asks for again. What is shared here lives while the QApplication does and is
// released with it, so a later application object starts afresh.
#pragma once

#include <QIcon>
#include <QPalette>

namespace bio {

// Buttons: Qt gives every widget of every new window a palette of its own, and styles cache the
// pictures of a button under its palette's identity (Fusion: a "pushbutton" panel per state and
// size). This returns the first palette of these colours that a button was drawn with, in the
// colour group of `palette`, so a new window finds the pictures of the last one. Needs the
// QApplication.
QPalette SharedButtonPalette(const QPalette& palette);

// Window icons: Qt caches the pixmaps it derives from an icon (for X11, one per size of the
// window's icon) under keys made of the identity of the icon's own pixmaps. This returns the one
// icon `make` made for `name` on its first use, shared by every window that shows it. Needs the
// QApplication.
QIcon SharedIcon(const char* name, QIcon (*make)());

}  // namespace bio
