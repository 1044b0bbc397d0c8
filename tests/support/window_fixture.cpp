/*
 * Isolates each test in its own working directory and locale, and lets it read the stored file,
 * set a window's outer size and grab a widget's pixels.
 */
#include "tests/support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLocale>
#include <QPixmap>

#include "forms/twips.h"

namespace bio {

WindowFixture::WindowFixture() : previousDirectory_(QDir::currentPath()) {
  QDir::setCurrent(directory_.path());
  // Afresh for every test, whatever locale an earlier test chose.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

WindowFixture::~WindowFixture() {
  // Leaves the directory before `directory_`, destroyed after this body, deletes it.
  QDir::setCurrent(previousDirectory_);
}

QByteArray StoredBirthDateBytes() {
  QFile file(QStringLiteral("Bio.ini"));
  // A file that cannot be opened thus differs from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void SetOuterSize(Form& form, int width, int height) {
  const int dpi = form.logicalDpiX();
  // resize() takes the size without the frame, so the frame's share, outer minus inner, comes off
  // first.
  const int frameWidth = form.OuterWidth() - PixelsToTwips(form.width(), dpi);
  const int frameHeight = form.OuterHeight() - PixelsToTwips(form.height(), dpi);
  form.resize(TwipsToPixels(width - frameWidth, dpi), TwipsToPixels(height - frameHeight, dpi));
}

QImage Shown(const QWidget& widget) {
  const auto* frame = qobject_cast<const QFrame*>(&widget);
  // grab() is not const, hence the cast.
  QWidget& target = const_cast<QWidget&>(widget);
  return target.grab(frame ? frame->contentsRect() : widget.rect()).toImage();
}

}  // namespace bio
