// The file "Bio.ini" in the working directory that keeps the birth date between runs.
//
// The directory is opened once and held by descriptor; every step names the file relative to
// it (openat, fstatat, renameat), so no path's length matters and no path is resolved by hand.
//
// Its name matches without regard to case: the spelling found ("Bio.ini" first) is the one read
// and later written, and no other spelling is ever touched, since it may hold the only copy of
// a date. Only a regular file of at most kMaxBirthDateFileSize bytes is read or replaced: a
// directory, device, FIFO or socket of that name (or a link to one, or to nothing) is never
// opened and never replaced, so starting neither blocks nor reads without end.
//
// Links are followed one at a time, at most kMaxBirthDateLinks of them, each only where the
// kernel's rule for shared directories allows it: in a directory that is sticky and that
// everyone may write (like /tmp), a link is followed only when it belongs to the user or to the
// directory's owner. The program applies that rule itself, whatever the system's
// fs.protected_symlinks says, to every link of a chain, the file's own and any directory's on
// the way. A link the rule refuses is never read, written through or replaced. A link the user
// made stays; the file it names is updated in its own directory.
//
// Saving:
// - Nothing is written when the file already holds exactly the bytes to be saved, as it is at
//   that moment: the save is done.
// - A file the user may not write by its permission bits (faccessat, W_OK) is never replaced:
//   the save fails.
// - Where the directory allows it, the save writes a temporary file beside the file, syncs it,
//   renames it over the file and syncs the directory, and checks each step: whatever fails
//   before the rename (a full disk, a quota, an I/O error), the old file stays byte for byte; a
//   save is reported done only once the directory holds the new name durably. The temporary
//   file is "<name>.save-XXXXXX", locked from its creation until it is renamed; one that a
//   killed program left behind is unlocked and is removed by the next save, and a running
//   save's file never is.
// - Where the directory does not allow it, the file is written in place: it is opened for
//   writing (never created, never through a link), emptied, written and synced. That happens
//   when the temporary file cannot be made (EACCES, EPERM: a directory the user may not write;
//   EROFS: a read-only file system, with a writable file mounted on the name), or cannot be
//   renamed over the file (EPERM: a sticky directory and another user's file; EBUSY: a file
//   mounted on the name). A failure there may leave the file empty or cut short; the save then
//   fails. A full disk, a quota or an I/O error never leads there: the old file stays.
//
// Standard library and POSIX only, in a library of its own (bio_birth_date) with the item
// splitting and the store, which the main window and the fuzz targets link.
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

// As many links as the kernel follows in one name before it gives up (ELOOP).
inline constexpr int kMaxBirthDateLinks = 40;

struct StoredBirthDate {
  enum class Kind {
    kAbsent,      // no file of that name
    kRead,        // `contents` holds the whole file
    kUnreadable,  // a regular file that could not be read, or one over the size bound
    kNotAFile,    // a directory, device, FIFO or socket of that name, or a link to none
    kUnsafeLink,  // a link that another user placed in a shared directory: never followed
  };
  Kind kind = Kind::kAbsent;
  std::string name{kBirthDateFileName};  // the spelling found, to be written back
  std::string contents;
};

// The directory at `path` (relative to the working directory, "." for itself), held for the
// functions below; invalid when it cannot be opened.
Descriptor OpenBirthDateDirectory(const std::string& path);

StoredBirthDate ReadBirthDateFile(int directory);

// Saves `text` and a CR LF line end as the file `name` in `directory`. False when it could not
// be written, in which case the file is as it was (except where a write in place failed), or
// when the directory could not be synced after the rename (the file then holds the new text,
// which a power cut may still undo).
bool WriteBirthDateFile(int directory, const std::string& name, std::string_view text);

}  // namespace bio
