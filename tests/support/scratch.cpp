/*
 * Writes, reads and lists files through Qt without its text mode, so line endings pass unchanged
 * on every platform.
 */
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace bio {

void PutFile(const std::string& path, std::string_view contents) {
  QFile file(QString::fromStdString(path));
  // A failed ASSERT returns from this function only; the calling test runs on unless it checks.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(contents.data(), static_cast<qint64>(contents.size())),
            static_cast<qint64>(contents.size()));
}

std::string Scratch::Get(const char* name) const {
  QFile file(QString::fromStdString(Path(name)));
  // An empty file gives "", while one that cannot be opened also reads as "<missing>".
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

std::string Scratch::NamesIn(const std::string& directory) {
  QStringList names =
      QDir(QString::fromStdString(directory))
          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
  names.sort();
  return names.join(QStringLiteral(", ")).toStdString();
}

}  // namespace bio
