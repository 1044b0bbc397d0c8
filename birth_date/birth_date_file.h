// The file "Bio.ini" in the working directory that keeps the birth date between runs.
//
// Finding it: the directory is opened once and held by descriptor; every step names the file
// relative to it, so no path's length matters. The name is followed only where the kernel would
// follow it, with the walk's own rules for links (path_walk.h); the file is then opened without
// following a link. Its name matches without regard to the case of ASCII letters: "Bio.ini" is
// looked up first, and only where it is absent is the directory listed for another spelling,
// which is then the one read and written. Only a regular file is read (one of at most
// kMaxBirthDateFileSize bytes) or written: a directory, device, FIFO or socket of that name (or
// a link to one, or one that reaches none) is never opened, never replaced.
//
// The save rule (ChooseSaveWay), the one place that decides how a save writes:
// - A file that holds the new text already is left as it is. A missing file is made, also
//   behind a link to a missing file in a folder that is there, as open() with O_CREAT makes it.
// - Never written: another user's file in a sticky directory that others than its owner may
//   write (fs.protected_regular at its strictest, whatever the system's setting), and a file the
//   user may not write.
// - Replaced where a new file keeps all the user set up: "Bio.ini.save-XXXXXX" beside it takes
//   the text, the old file's mode and extended attributes (an ACL and a security label among
//   them, as `cp --preserve=xattr` carries them), is synced and renamed over the name, and the
//   directory is synced. A failed step fails the save; before the rename, it leaves the old
//   file whole.
// - Otherwise written in place, by the exit only (the early save tells the user nothing, and
//   fails) and only where the old bytes could be read: where the directory takes no new file,
//   another file system is mounted on the name, or the file has a second hard link, an owner or
//   group a new file would not get, or an attribute the user may not set. The new bytes go over
//   the old, blanks after them up to the old length (a reader sees the old date or the new one,
//   never an empty file), synced; then the file is cut to its new length and synced again. A
//   write that fails part way puts the old bytes back and cuts the file to its old length,
//   unless the disk refuses that too.
// Leftovers of killed saves are removed by the exit's save; two copies of the program saving at
// once never remove each other's file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "birth_date/descriptor.h"

namespace bio {

inline constexpr std::string_view kBirthDateFileName = "Bio.ini";

// Far above any hand-edited file of dates, low enough that reading and showing the last item
// stays instant and small.
inline constexpr std::size_t kMaxBirthDateFileSize = 64 * 1024;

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

// The early save after an accepted date, or the exit's: only the exit lists the directory for
// leftovers, and only the exit writes in place.
enum class SaveMoment { kEarly, kExit };

// Saves `text` and a CR LF line end as the file `name` in `directory`, by the save rule above.
// False when it could not or may not be written, or when the directory could not be synced
// after the rename (the file then holds the new text, which a power cut may still undo).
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
