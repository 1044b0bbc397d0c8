#include "main_window/birth_date_file.h"

#include <QFile>
#include <QSaveFile>

namespace bio {
namespace {

// The files in `directory` whose names match the file's name in any case: "Bio.ini" first when
// it exists, the others in their sorted order.
QStringList MatchingNames(const QDir& directory) {
  QStringList names;
  const QStringList entries =
      directory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (entry.compare(QLatin1String(kBirthDateFileName), Qt::CaseInsensitive) == 0) {
      names.append(entry);
    }
  }
  const qsizetype exact = names.indexOf(QLatin1String(kBirthDateFileName));
  if (exact > 0) {
    names.move(exact, 0);
  }
  return names;
}

}  // namespace

std::optional<QByteArray> ReadBirthDateFile(const QDir& directory) {
  const QStringList names = MatchingNames(directory);
  if (names.isEmpty()) {
    return std::nullopt;
  }
  QFile file(directory.filePath(names.front()));
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  QByteArray contents = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return std::nullopt;
  }
  return contents;
}

bool WriteBirthDateFile(const QDir& directory, const QByteArray& text) {
  const QStringList names = MatchingNames(directory);
  const QString name = names.isEmpty() ? QString::fromLatin1(kBirthDateFileName) : names.front();
  QSaveFile file(directory.filePath(name));
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  const QByteArray contents = text + "\r\n";
  // A short write (a full disk) must not count as saved: the old file then stays in place.
  if (file.write(contents) != contents.size()) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    return false;
  }
  // Other spellings of the name would be read instead of this one on another file system.
  for (const QString& other : names.mid(1)) {
    QFile::remove(directory.filePath(other));
  }
  return true;
}

}  // namespace bio
