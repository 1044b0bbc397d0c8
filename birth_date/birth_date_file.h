// The file "Bio.ini" in the working directory that keeps the birth date between runs.
//
// Its name matches without regard to case: the spelling found ("Bio.ini" first) is the one read
// and later written, and no other spelling is ever touched, since it may hold the only copy of
// a date. Only a regular file of at most kMaxBirthDateFileSize bytes is read or replaced: a
// directory, device, FIFO or socket of that name (or a link to one) is never opened, so starting
// neither blocks nor reads without end. A link to a regular file stays; its target is updated.
//
// Saving writes a temporary file beside the file, syncs it, renames it over the file and syncs
// the directory, and checks each step: whatever fails before the rename (a full disk, a quota, an
// I/O error), the old file stays byte for byte; a save is reported done only once the directory
// holds the new name durably. The temporary file is "<name>.save-XXXXXX", locked from its
// creation until it is renamed; one that a killed program left behind is unlocked and is removed
// by the next save, and a running save's file never is.
//
// Standard library and POSIX only, in a library of its own (bio_birth_date_file) with the item
// splitting, which the main window and the fuzz targets link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bio {

inline constexpr std::string_view kBirthDateFileName = "Bio.ini";

// Far above any hand-edited file of dates, low enough that reading and showing the last item
// stays instant and small.
inline constexpr std::size_t kMaxBirthDateFileSize = 64 * 1024;

struct StoredBirthDate {
  enum class Kind {
    kAbsent,      // no file of that name
    kRead,        // `contents` holds the whole file
    kUnreadable,  // a regular file that could not be read, or one over the size bound
    kNotAFile,    // a directory, device, FIFO or socket of that name, or a link to none
  };
  Kind kind = Kind::kAbsent;
  std::string name{kBirthDateFileName};  // the spelling found, to be written back
  std::string contents;
};

StoredBirthDate ReadBirthDateFile(const std::string& directory);

// Replaces the file `name` in `directory` with `text` and a CR LF line end. False when it could
// not be written, in which case the file is as it was, or when the directory could not be synced
// after the rename (the file then holds the new text, which a power cut may still undo).
bool WriteBirthDateFile(const std::string& directory, const std::string& name,
                        std::string_view text);

}  // namespace bio
