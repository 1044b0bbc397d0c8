// What every window test starts from, and how it reads what a window shows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "forms/form.h"
#include "tests/support/test_services.h"

namespace bio {

// A fresh temporary directory as the working directory (the birth-date file is kept there),
// today pinned to 13.12.2026, the German locale, and message boxes recorded. Make one per test; the
// destructor returns to the previous directory and removes the temporary one.
class WindowFixture {
 public:
  WindowFixture();
  ~WindowFixture();
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  TestServices services;

  // The temporary working directory.
  QString Directory() const { return directory_.path(); }

 private:
  QString previousDirectory_;
  QTemporaryDir directory_;
};

// The bytes of the birth-date file in the working directory, or "<missing>".
QByteArray StoredBirthDateBytes();

// Resizes `form` as the user would drag its edge, to an outer size in twips (frame included).
void SetOuterSize(Form& form, int width, int height);

// What `widget` shows inside its border, at the screen's pixel ratio.
QImage Shown(const QWidget& widget);

}  // namespace bio
