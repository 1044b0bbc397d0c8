#include "birth_date/birth_date_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "birth_date/path_walk.h"

namespace bio {
namespace {

constexpr std::string_view kTemporaryInfix = ".save-";
constexpr std::string_view kSuffixCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

// The names in `directory`, sorted; none when it cannot be read.
std::vector<std::string> EntryNames(int directory) {
  std::vector<std::string> names;
  Descriptor listed(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listed.valid()) {
    return names;
  }
  const std::unique_ptr<DIR, DirectoryCloser> entries(fdopendir(listed.get()));
  if (!entries) {
    return names;
  }
  listed.Release();  // the stream closes it
  while (const dirent* entry = readdir(entries.get())) {
    names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether two names are the same but for the case of ASCII letters, whatever the locale.
bool SameButForCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The spelling of the file's name present in `directory`: "Bio.ini" when it exists, else the
// first other spelling in sorted order. The directory is listed only when "Bio.ini" is absent.
std::optional<std::string> FoundName(int directory) {
  struct stat status {};
  if (fstatat(directory, std::string(kBirthDateFileName).c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
      0) {
    return std::string(kBirthDateFileName);
  }
  for (const std::string& name : EntryNames(directory)) {
    if (SameButForCase(name, kBirthDateFileName)) {
      return name;
    }
  }
  return std::nullopt;
}

// A name followed to a regular file (`base` in `parent`), or to something else.
struct Resolved {
  enum class Outcome {
    kAbsent,   // nothing of that name, or a link to a missing name in a directory that is there
    kFile,     // a regular file
    kOther,    // no regular file: a directory, device, FIFO, socket, or a link that reaches none
    kRefused,  // a link the rule for shared directories refuses
    kFailed,   // a step failed (a directory that may not be searched, an I/O error)
  };
  Outcome outcome = Outcome::kFailed;
  Descriptor held;
  int parent = -1;
  std::string base;
  struct stat status {};
};

Resolved Resolve(int directory, const std::string& name) {
  using Outcome = Resolved::Outcome;
  Walked walked = WalkPath(directory, name);
  Resolved resolved{Outcome::kFailed, std::move(walked.held), walked.parent, std::move(walked.base),
                    walked.status};
  switch (walked.outcome) {
    case Walked::Outcome::kAbsent:
      resolved.outcome = Outcome::kAbsent;
      break;
    case Walked::Outcome::kFound:
      resolved.outcome = S_ISREG(walked.status.st_mode) && !resolved.base.empty() ? Outcome::kFile
                                                                                  : Outcome::kOther;
      break;
    case Walked::Outcome::kNone:
      resolved.outcome = Outcome::kOther;
      break;
    case Walked::Outcome::kRefused:
      resolved.outcome = Outcome::kRefused;
      break;
    case Walked::Outcome::kFailed:
      resolved.outcome = Outcome::kFailed;
      break;
  }
  return resolved;
}

// Opens the regular file a name resolved to, without following a link and without blocking,
// should it have been replaced by one or by a FIFO since it was looked at.
Descriptor OpenFile(const Resolved& file, int access) {
  Descriptor opened(
      openat(file.parent, file.base.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (opened.valid() &&
      (fstat(opened.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
       status.st_dev != file.status.st_dev || status.st_ino != file.status.st_ino)) {
    return Descriptor();
  }
  return opened;
}

// Reads the whole of a regular file of at most kMaxBirthDateFileSize bytes.
bool ReadBounded(int fd, std::string& contents) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return false;
    }
    if (count == 0) {
      return true;
    }
    contents.append(buffer, static_cast<std::size_t>(count));
    if (contents.size() > kMaxBirthDateFileSize) {
      return false;  // the file grew since it was measured
    }
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// A file system that cannot sync (it says so with EINVAL) has nothing more to write.
bool Sync(int fd) {
  return fsync(fd) == 0 || errno == EINVAL;
}

bool IsTemporaryName(std::string_view name, std::string_view base) {
  if (name.size() != base.size() + kTemporaryInfix.size() + kSuffixLength ||
      !name.starts_with(base) ||
      name.substr(base.size(), kTemporaryInfix.size()) != kTemporaryInfix) {
    return false;
  }
  return name.substr(name.size() - kSuffixLength).find_first_not_of(kSuffixCharacters) ==
         std::string_view::npos;
}

// Removes the temporary files of saves that never finished. A save holds a lock on its file
// from creating it until it has renamed it, and the system drops the lock when a process dies,
// so a temporary file that can be locked belongs to no running save (one locked here the moment
// after its save created it is made anew by that save, see CreateTemporary). A file system
// without locks keeps its leftovers.
void RemoveLeftovers(int directory, std::string_view base) {
  for (const std::string& name : EntryNames(directory)) {
    if (!IsTemporaryName(name, base)) {
      continue;
    }
    struct stat status {};
    if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
      continue;
    }
    const Descriptor file(
        openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.valid() && flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
      unlinkat(directory, name.c_str(), 0);
    }
  }
}

std::string RandomSuffix() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixCharacters.size() - 1);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    suffix += kSuffixCharacters[pick(generator)];
  }
  return suffix;
}

// Creates and locks a new temporary file "<base>.save-XXXXXX" in `directory`, and names it in
// `name`. Another save may have found it unlocked in the moment between creating and locking
// and removed it as a leftover; the lock waits for that removal, and a file no longer linked is
// replaced by a new one. Where locks are missing, the file stays unlocked. On failure errno
// tells why.
Descriptor CreateTemporary(int directory, std::string_view base, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = std::string(base) + std::string(kTemporaryInfix) + RandomSuffix();
    Descriptor file(openat(directory, name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
      if (errno != EEXIST) {
        return file;
      }
      continue;
    }
    struct stat status {};
    if (flock(file.get(), LOCK_EX) != 0 || fstat(file.get(), &status) != 0 || status.st_nlink > 0) {
      return file;
    }
  }
  errno = EEXIST;
  return Descriptor();
}

// After a rename, the directory holds the new name only in memory until it is synced as well.
// A directory the process may not read is synced with the rest of its file system, through the
// renamed file.
bool SyncDirectory(int directory, int renamedFile) {
  const Descriptor entries(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!entries.valid()) {
    return errno == EACCES && syncfs(renamedFile) == 0;
  }
  return Sync(entries.get());
}

// The errors with which a directory refuses a new file, though a file in it may be writable.
bool RefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// The errors with which a directory refuses to let a file be replaced, though it may be
// writable: a sticky directory and a file of another user's, or a file mounted on the name.
bool RefusesReplacing(int error) {
  return error == EPERM || error == EBUSY;
}

// Writes `contents` over the file's `old` bytes, for a directory that will not take a new file.
// Never creates the file, never follows a link. The new bytes go over the old from the start,
// blanks after them up to the old length, so that at every step the file reads as the old date
// or the new one: before the write the old, after it the new line followed by blanks, which
// read as nothing. Only once that is synced is the file cut to its new length and synced again.
// A write that fails part way is undone with the old bytes.
bool WriteInPlace(const Resolved& file, std::string_view contents, std::string_view old) {
  Descriptor opened = OpenFile(file, O_WRONLY);
  if (!opened.valid()) {
    return false;
  }
  std::string covering(contents);
  covering.resize(std::max(contents.size(), old.size()), ' ');
  if (!WriteAll(opened.get(), covering)) {
    if (lseek(opened.get(), 0, SEEK_SET) == 0 && WriteAll(opened.get(), old)) {
      Sync(opened.get());
    }
    return false;
  }
  return Sync(opened.get()) && ftruncate(opened.get(), static_cast<off_t>(contents.size())) == 0 &&
         Sync(opened.get()) && opened.Close();
}

// The whole file as it is now.
std::optional<std::string> Current(const Resolved& file) {
  const Descriptor opened = OpenFile(file, O_RDONLY);
  std::string current;
  if (!opened.valid() || !ReadBounded(opened.get(), current)) {
    return std::nullopt;
  }
  return current;
}

}  // namespace

Descriptor OpenBirthDateDirectory(const std::string& path) {
  return Descriptor(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

StoredBirthDate ReadBirthDateFile(int directory) {
  using Kind = StoredBirthDate::Kind;
  using Outcome = Resolved::Outcome;
  StoredBirthDate stored;
  if (std::optional<std::string> name = FoundName(directory)) {
    stored.name = *name;
  }
  const Resolved file = Resolve(directory, stored.name);
  switch (file.outcome) {
    case Outcome::kAbsent:
      stored.kind = Kind::kAbsent;
      return stored;
    case Outcome::kOther:
      stored.kind = Kind::kNotAFile;
      return stored;
    case Outcome::kRefused:
      stored.kind = Kind::kUnsafeLink;
      return stored;
    case Outcome::kFailed:
      stored.kind = Kind::kUnreadable;
      return stored;
    case Outcome::kFile:
      break;
  }
  const Descriptor opened = OpenFile(file, O_RDONLY);
  if (!opened.valid() || static_cast<std::size_t>(file.status.st_size) > kMaxBirthDateFileSize ||
      !ReadBounded(opened.get(), stored.contents)) {
    stored.contents.clear();
    stored.kind = Kind::kUnreadable;
    return stored;
  }
  stored.kind = Kind::kRead;
  return stored;
}

bool WriteBirthDateFile(int directory, const std::string& name, std::string_view text,
                        SaveMoment moment) {
  using Outcome = Resolved::Outcome;
  const Resolved target = Resolve(directory, name);
  if (target.outcome != Outcome::kFile && target.outcome != Outcome::kAbsent) {
    return false;
  }
  std::string contents(text);
  contents += "\r\n";
  const bool exists = target.outcome == Outcome::kFile;
  std::optional<std::string> old;
  if (exists) {
    old = Current(target);
    if (old == contents) {
      return true;
    }
  }
  if (exists &&
      faccessat(target.parent, target.base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  // Only a save in place needs the old bytes (to undo a failed write), and only the exit,
  // which tells the user of a failure, writes in place.
  const bool mayWriteInPlace = exists && old && moment == SaveMoment::kExit;
  if (moment == SaveMoment::kExit) {
    RemoveLeftovers(target.parent, target.base);
  }

  std::string temporary;
  Descriptor file = CreateTemporary(target.parent, target.base, temporary);
  if (!file.valid()) {
    return mayWriteInPlace && RefusesNewFiles(errno) && WriteInPlace(target, contents, *old);
  }
  if (exists) {
    // Keeps the file's permissions; a file system without them (FAT) loses nothing by refusing.
    fchmod(file.get(), target.status.st_mode & 07777);
  }
  // The lock belongs to the open file, not to a descriptor: this second one keeps it while the
  // first is closed (which still reports a write the file system failed late), past the rename.
  const Descriptor locked(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (!WriteAll(file.get(), contents) || !Sync(file.get()) || !file.Close()) {
    unlinkat(target.parent, temporary.c_str(), 0);
    return false;
  }
  if (renameat(target.parent, temporary.c_str(), target.parent, target.base.c_str()) != 0) {
    const int error = errno;
    unlinkat(target.parent, temporary.c_str(), 0);
    return mayWriteInPlace && RefusesReplacing(error) && WriteInPlace(target, contents, *old);
  }
  return SyncDirectory(target.parent, locked.get());
}

std::string DirectoryPath(int directory) {
  std::string path(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  const ssize_t count = readlink(link.c_str(), path.data(), path.size());
  if (count <= 0 || static_cast<std::size_t>(count) == path.size() || path[0] != '/') {
    return {};
  }
  path.resize(static_cast<std::size_t>(count));
  return path;
}

}  // namespace bio
