// The file "Bio.ini" in the working directory that keeps the birth date between runs.
//
// The directory is opened once and held by descriptor; every step names the file relative to
// it, so no path's length matters. The name is followed only where the kernel would follow it
// (path_walk.h), with the rule for links in shared directories; the file is then opened without
// following a link. Its name matches without regard to the case of ASCII letters: "Bio.ini" is
// looked up first, and only where it is absent is the directory listed for another spelling, which
// is then the one read and written. Only a regular file of at most kMaxBirthDateFileSize bytes is
// read or replaced: a directory, device, FIFO or socket of that name (or a link to one, or one that
// reaches none) is never opened, never replaced. A link to a missing file in a folder that is
// there has that file made by a save, as open() with O_CREAT makes it. How a save writes, and what
// it keeps, is told in the README ("How the birth date is kept safe").
//
// Standard library and POSIX only, in a library of its own (bio_birth_date) with the item
// splitting and the store, which the main window and the fuzz targets link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "birth_date/descriptor.h"
#include "birth_date/path_walk.h"

namespace bio {

inline constexpr std::string_view kBirthDateFileName = "Bio.ini";

// Far above any hand-edited file of dates, low enough that reading and showing the last item
// stays instant and small.
inline constexpr std::size_t kMaxBirthDateFileSize = 64 * 1024;

// As many links as the kernel follows in one name before it gives up (ELOOP).
inline constexpr int kMaxBirthDateLinks = Walked::kMaxLinks;

struct StoredBirthDate {
  enum class Kind {
    kAbsent,      // no file of that name, or a link to a missing file: one may be made
    kRead,        // `contents` holds the whole file
    kUnreadable,  // a regular file that could not be read, or one over the size bound
    kNotAFile,    // a directory, device, FIFO or socket of that name, or a link that reaches
                  // none (into a missing directory, or a loop)
    kUnsafeLink,  // a link that another user placed in a shared directory, or one the system
                  // will not follow: never followed
  };
  Kind kind = Kind::kAbsent;
  std::string name{kBirthDateFileName};  // the spelling found, to be written back
  std::string contents;
};

// The directory at `path` (relative to the working directory, "." for itself), held for the
// functions below; invalid when it cannot be opened.
Descriptor OpenBirthDateDirectory(const std::string& path);

StoredBirthDate ReadBirthDateFile(int directory);

// The early save after an accepted date is silent, so it never writes in place (a write that
// fails there part way and cannot be undone leaves neither date, unseen), and leaves the listing
// of the directory for leftovers to the exit.
enum class SaveMoment { kEarly, kExit };

// Saves `text` and a CR LF line end as the file `name` in `directory`. False when it could not
// or may not be written (the early save also where only the exit would write in place), or when the
// directory could not be synced after the rename (the file then holds the new text, which a power
// cut may still undo).
bool WriteBirthDateFile(int directory, const std::string& name, std::string_view text,
                        SaveMoment moment = SaveMoment::kExit);

// The path of the directory held as `directory`, as the system names it now, and whether the
// directory has been removed since it was opened (the path is then the one it had); an empty
// path where it has none within PATH_MAX.
struct DirectoryPath {
  std::string path;
  bool removed = false;
};
DirectoryPath PathOfDirectory(int directory);

}  // namespace bio
