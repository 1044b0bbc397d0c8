// The file "Bio.ini" in the working directory that keeps the birth date between runs. Its name
// matches without regard to case, on any file system: reading and writing find the same file,
// and saving leaves exactly one. Saving writes a temporary file beside it and renames it into
// place, so the old file stays whole if the program dies or the disk fills meanwhile.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <optional>

namespace bio {

inline constexpr const char* kBirthDateFileName = "Bio.ini";

// The file's whole contents, or nothing when there is no such file or it cannot be read.
std::optional<QByteArray> ReadBirthDateFile(const QDir& directory);

// Replaces the file with `text` and a CR LF line end; false when it could not be written, in
// which case the previous file is unchanged.
bool WriteBirthDateFile(const QDir& directory, const QByteArray& text);

}  // namespace bio
