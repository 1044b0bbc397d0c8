#include "birth_date/birth_date_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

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

// The spelling of the file's name present in `directory`: "Bio.ini" when it exists, else the
// first other spelling in sorted order.
std::optional<std::string> FoundName(int directory) {
  std::optional<std::string> found;
  for (const std::string& name : EntryNames(directory)) {
    if (name == kBirthDateFileName) {
      return name;
    }
    if (!found && strcasecmp(name.c_str(), std::string(kBirthDateFileName).c_str()) == 0) {
      found = name;
    }
  }
  return found;
}

// Where a name leads, its links followed.
struct Resolved {
  enum class Outcome {
    kAbsent,   // nothing of that name, and no link on the way
    kFile,     // a regular file, `base` in `parent`
    kOther,    // no regular file: a directory, device, FIFO, socket, or a link to none
    kRefused,  // a link the rule for shared directories refuses
    kFailed,   // a step failed (a directory that may not be searched, an I/O error)
  };
  Outcome outcome = Outcome::kFailed;
  Descriptor held;  // the directory holding the file, where it is not the one started from
  int parent = -1;
  std::string base;
  struct stat status {};
};

// The kernel's rule for links (fs.protected_symlinks): in a sticky directory that everyone may
// write, a link is followed only when its owner is the user or the directory's owner, so that
// no other user can point the program at a file of the user's.
bool MayFollow(int directory, const struct stat& link) {
  struct stat status {};
  if (fstat(directory, &status) != 0) {
    return false;
  }
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (status.st_mode & shared) != shared || link.st_uid == geteuid() ||
         link.st_uid == status.st_uid;
}

std::optional<std::string> LinkTarget(int directory, const std::string& name, off_t size) {
  std::string target(static_cast<std::size_t>(std::max<off_t>(size, 0)) + 1, '\0');
  const ssize_t count = readlinkat(directory, name.c_str(), target.data(), target.size());
  if (count <= 0 || static_cast<std::size_t>(count) == target.size()) {
    return std::nullopt;  // empty, or changed since it was looked at
  }
  target.resize(static_cast<std::size_t>(count));
  return target;
}

// Puts the components of `path` in front of those still to walk (`pending`, the next at the
// back). False when the path cannot name a regular file: empty, ending in a slash, "." or "..".
bool Prepend(std::vector<std::string>& pending, std::string_view path) {
  if (path.empty() || path.ends_with('/') || path == "." || path == ".." || path.ends_with("/.") ||
      path.ends_with("/..")) {
    return false;
  }
  std::vector<std::string> components;
  while (!path.empty()) {
    const std::size_t slash = std::min(path.find('/'), path.size());
    if (const std::string_view component = path.substr(0, slash);
        !component.empty() && component != ".") {
      components.emplace_back(component);
    }
    path.remove_prefix(std::min(slash + 1, path.size()));
  }
  pending.insert(pending.end(), components.rbegin(), components.rend());
  return true;
}

// Follows `name` from `directory` one component at a time, through descriptors, checking every
// link before it is followed. The kernel resolves each single step; nothing is followed that
// the rule refuses, and nothing past the last component is opened.
Resolved Resolve(int directory, const std::string& name) {
  using Outcome = Resolved::Outcome;
  Resolved resolved;
  resolved.parent = directory;
  std::vector<std::string> pending;
  if (!Prepend(pending, name)) {
    resolved.outcome = Outcome::kOther;
    return resolved;
  }
  int links = 0;
  const auto enter = [&](const char* path, int from) {
    resolved.held = Descriptor(openat(from, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    resolved.parent = resolved.held.get();
    return resolved.held.valid();
  };
  while (!pending.empty()) {
    const std::string component = std::move(pending.back());
    pending.pop_back();
    if (component == "..") {
      if (!enter("..", resolved.parent)) {
        resolved.outcome = Outcome::kFailed;
        return resolved;
      }
      continue;
    }
    struct stat status {};
    if (fstatat(resolved.parent, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      const bool absent = errno == ENOENT || errno == ENOTDIR;
      resolved.outcome = absent && links == 0 && pending.empty() ? Outcome::kAbsent
                         : absent                                ? Outcome::kOther
                                                                 : Outcome::kFailed;
      resolved.base = component;
      return resolved;
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxBirthDateLinks) {
        resolved.outcome = Outcome::kOther;
        return resolved;
      }
      if (!MayFollow(resolved.parent, status)) {
        resolved.outcome = Outcome::kRefused;
        return resolved;
      }
      const std::optional<std::string> target =
          LinkTarget(resolved.parent, component, status.st_size);
      if (!target) {
        resolved.outcome = Outcome::kFailed;
        return resolved;
      }
      if (target->starts_with('/') && !enter("/", AT_FDCWD)) {
        resolved.outcome = Outcome::kFailed;
        return resolved;
      }
      if (!Prepend(pending, *target)) {
        resolved.outcome = Outcome::kOther;
        return resolved;
      }
      continue;
    }
    if (pending.empty()) {
      resolved.outcome = S_ISREG(status.st_mode) ? Outcome::kFile : Outcome::kOther;
      resolved.base = component;
      resolved.status = status;
      return resolved;
    }
    if (!S_ISDIR(status.st_mode)) {
      resolved.outcome = Outcome::kOther;
      return resolved;
    }
    if (!enter(component.c_str(), resolved.parent)) {
      resolved.outcome = Outcome::kFailed;
      return resolved;
    }
  }
  resolved.outcome = Outcome::kOther;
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

// Whether the file holds exactly `contents` now.
bool Holds(const Resolved& file, std::string_view contents) {
  if (static_cast<std::size_t>(file.status.st_size) != contents.size()) {
    return false;
  }
  const Descriptor opened = OpenFile(file, O_RDONLY);
  std::string current;
  return opened.valid() && ReadBounded(opened.get(), current) && current == contents;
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

// Empties the file and writes `contents` into it, for a directory that will not take a new
// file. Never creates the file, never follows a link.
bool WriteInPlace(const Resolved& file, std::string_view contents) {
  Descriptor opened = OpenFile(file, O_WRONLY);
  return opened.valid() && ftruncate(opened.get(), 0) == 0 && WriteAll(opened.get(), contents) &&
         Sync(opened.get()) && opened.Close();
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

bool WriteBirthDateFile(int directory, const std::string& name, std::string_view text) {
  using Outcome = Resolved::Outcome;
  const Resolved target = Resolve(directory, name);
  if (target.outcome != Outcome::kFile && target.outcome != Outcome::kAbsent) {
    return false;
  }
  std::string contents(text);
  contents += "\r\n";
  const bool exists = target.outcome == Outcome::kFile;
  if (exists && Holds(target, contents)) {
    return true;
  }
  if (exists &&
      faccessat(target.parent, target.base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  RemoveLeftovers(target.parent, target.base);

  std::string temporary;
  Descriptor file = CreateTemporary(target.parent, target.base, temporary);
  if (!file.valid()) {
    return exists && RefusesNewFiles(errno) && WriteInPlace(target, contents);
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
    return exists && RefusesReplacing(error) && WriteInPlace(target, contents);
  }
  return SyncDirectory(target.parent, locked.get());
}

}  // namespace bio
