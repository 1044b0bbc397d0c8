#include "birth_date/birth_date_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The temporary file is named after the file's usual name whatever name the links lead to, so
// that any name the system takes can be saved.
constexpr std::string_view kTemporaryPrefix = "Bio.ini.save-";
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

using Outcome = Walked::Outcome;

// Whether a walk ended on a regular file, which `base` names in `parent`.
bool IsFile(const Walked& walked) {
  return walked.outcome == Outcome::kFound && S_ISREG(walked.status.st_mode) &&
         !walked.base.empty();
}

// What a walk that ended on no regular file tells of the birth-date file.
StoredBirthDate::Kind KindOf(const Walked& walked) {
  using Kind = StoredBirthDate::Kind;
  switch (walked.outcome) {
    case Outcome::kCreatable:
      return Kind::kAbsent;
    case Outcome::kRefused:
      return Kind::kUnsafeLink;
    case Outcome::kUnknown:
      return Kind::kUnreadable;
    default:
      return Kind::kNotAFile;
  }
}

// Opens the regular file a walk ended on, without following a link and without blocking, should
// it have been replaced by one or by a FIFO since it was looked at.
Descriptor OpenFile(const Walked& file, int access) {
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

// The whole of a regular file of at most kMaxBirthDateFileSize bytes; none where it could not be
// read or is larger.
std::optional<std::string> ReadBounded(int fd) {
  std::string contents;
  char buffer[4096];
  for (ssize_t count = 1; count != 0 && contents.size() <= kMaxBirthDateFileSize;) {
    count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno != EINTR) {
      return std::nullopt;
    }
    contents.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  }
  return contents.size() <= kMaxBirthDateFileSize ? std::optional(contents) : std::nullopt;
}

// Writes all of `bytes`; tells how many were written, all of them unless a write failed.
std::size_t WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    written += static_cast<std::size_t>(count);
  }
  return written;
}

// A file system that cannot sync (it says so with EINVAL) has nothing more to write.
bool Sync(int fd) {
  return fsync(fd) == 0 || errno == EINVAL;
}

bool IsTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kSuffixLength &&
         name.starts_with(kTemporaryPrefix) &&
         name.substr(name.size() - kSuffixLength).find_first_not_of(kSuffixCharacters) ==
             std::string_view::npos;
}

// Removes the temporary files of saves that never finished. A save holds a lock on its file
// from creating it until it has renamed it, and the system drops the lock when a process dies,
// so a temporary file that can be locked belongs to no running save (one locked here the moment
// after its save created it is made anew by that save, see CreateTemporary). A file system
// without locks keeps its leftovers.
void RemoveLeftovers(int directory) {
  for (const std::string& name : EntryNames(directory)) {
    if (!IsTemporaryName(name)) {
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

// Creates and locks a new temporary file "Bio.ini.save-XXXXXX" in `directory`, and names it in
// `name`. Another save may have found it unlocked in the moment between creating and locking
// and removed it as a leftover; the lock waits for that removal, and a file no longer linked is
// replaced by a new one. Where locks are missing, the file stays unlocked. On failure errno
// tells why.
Descriptor CreateTemporary(int directory, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = std::string(kTemporaryPrefix) + RandomSuffix();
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

// Writes `contents` over the file's `old` bytes, as the save rule tells (birth_date_file.h). Never
// creates the file, never follows a link.
bool WriteInPlace(const Walked& file, std::string_view contents, std::string_view old) {
  Descriptor opened = OpenFile(file, O_WRONLY);
  if (!opened.valid()) {
    return false;
  }
  std::string covering(contents);
  covering.resize(std::max(contents.size(), old.size()), ' ');
  const std::size_t written = WriteAll(opened.get(), covering);
  if (written < covering.size()) {
    // Only the bytes written need to go back; those after them were never touched.
    if (lseek(opened.get(), 0, SEEK_SET) == 0 &&
        WriteAll(opened.get(), old.substr(0, written)) == std::min(written, old.size()) &&
        ftruncate(opened.get(), static_cast<off_t>(old.size())) == 0) {
      Sync(opened.get());
    }
    return false;
  }
  return Sync(opened.get()) && ftruncate(opened.get(), static_cast<off_t>(contents.size())) == 0 &&
         Sync(opened.get()) && opened.Close();
}

// What a call of the xattr family gives, in a buffer it is first asked the size of.
template <class Call>
std::optional<std::string> Sized(const Call& call) {
  const ssize_t size = call(nullptr, 0);
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  const ssize_t count = size < 0 ? -1 : call(bytes.data(), bytes.size());
  if (count < 0) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

std::optional<std::string> Attribute(int fd, const char* name) {
  return Sized([&](char* value, std::size_t size) { return fgetxattr(fd, name, value, size); });
}

// The file a walk ended on, as opened (invalid where it could not be), and its bytes, where they
// could be read: what loading gives the box, and what a save keeps or writes over.
struct FileAsFound {
  Descriptor file;
  std::optional<std::string> bytes;
};

FileAsFound OpenAndRead(const Walked& file) {
  FileAsFound found{OpenFile(file, O_RDONLY), std::nullopt};
  found.bytes = found.file.valid() ? ReadBounded(found.file.get()) : std::nullopt;
  return found;
}

// How carrying the attributes over went, or a whole replacement: kRefused, with nothing changed,
// where the new file may not take an attribute of the old one.
enum class Result { kDone, kRefused, kFailed };

// Gives the new file `to` the extended attributes of the old file `from` (an ACL and a security
// label among them), as `cp --preserve=xattr` does; those it has from its directory already (a
// label, most often) stay as they are. Refused where the user may not set one or read them all.
Result CarryAttributes(int from, int to) {
  const std::optional<std::string> names =
      Sized([&](char* list, std::size_t size) { return flistxattr(from, list, size); });
  if (!names) {
    return errno == ENOTSUP ? Result::kDone : Result::kRefused;
  }
  for (std::size_t at = 0; at < names->size(); at = names->find('\0', at) + 1) {
    const char* name = names->c_str() + at;
    const std::optional<std::string> value = Attribute(from, name);
    if (!value) {
      return Result::kRefused;
    }
    if (Attribute(to, name) != value && fsetxattr(to, name, value->data(), value->size(), 0) != 0) {
      return errno == EPERM || errno == EACCES || errno == ENOTSUP ? Result::kRefused
                                                                   : Result::kFailed;
    }
  }
  return Result::kDone;
}

// fs.protected_regular at its strictest (the save rule, birth_date_file.h): in a sticky
// directory that others than its owner may write, a file that belongs neither to the user nor
// to the directory's owner is not written.
bool ProtectedRegularRefuses(const struct stat& file, const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
         file.st_uid != geteuid() && file.st_uid != directory.st_uid;
}

// Whether a new file renamed over the old one could keep all the user set up: the directory
// takes a new file, no other file system is mounted on the name, the file has no other hard
// link, and the owner and group a new file gets. Whether it takes the attributes tells only
// when they are set.
bool ReplacingKeepsAll(const Walked& file, const struct stat& directory) {
  const gid_t newGroup = (directory.st_mode & S_ISGID) != 0 ? directory.st_gid : getegid();
  struct statx mount {};
  const bool mountedOn =
      statx(file.parent, file.base.c_str(), AT_SYMLINK_NOFOLLOW, 0, &mount) != 0 ||
      (mount.stx_attributes_mask & mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return faccessat(file.parent, ".", W_OK | X_OK, AT_EACCESS) == 0 && !mountedOn &&
         file.status.st_nlink == 1 && file.status.st_uid == geteuid() &&
         file.status.st_gid == newGroup;
}

enum class SaveWay {
  kReplace,  // a new file, synced and renamed over the name
  kInPlace,  // the new bytes over the old, in the file itself
  kNone,     // not at all
};

// Where a new file would not keep all the user set up, only the exit writes, in place, and only
// where the old bytes could be read to undo a failed write.
SaveWay WithoutReplacing(const FileAsFound& old, SaveMoment moment) {
  return moment == SaveMoment::kExit && old.bytes ? SaveWay::kInPlace : SaveWay::kNone;
}

// The save rule, told in birth_date_file.h.
SaveWay ChooseSaveWay(const Walked& target, const FileAsFound& old, SaveMoment moment) {
  if (target.outcome == Outcome::kCreatable) {
    return SaveWay::kReplace;
  }
  struct stat directory {};
  if (fstatat(target.parent, "", &directory, AT_EMPTY_PATH) != 0 ||
      ProtectedRegularRefuses(target.status, directory) ||
      faccessat(target.parent, target.base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    return SaveWay::kNone;
  }
  return ReplacingKeepsAll(target, directory) ? SaveWay::kReplace : WithoutReplacing(old, moment);
}

// Writes `contents` to a new file beside the name (or the file it replaces) with the old file's
// mode and attributes, syncs it, renames it over the name and syncs the directory. Only the exit
// lists the directory for leftovers.
Result Replace(const Walked& target, std::string_view contents, const FileAsFound& old,
               SaveMoment moment) {
  if (moment == SaveMoment::kExit) {
    RemoveLeftovers(target.parent);
  }
  std::string temporary;
  Descriptor file = CreateTemporary(target.parent, temporary);
  if (!file.valid()) {
    return Result::kFailed;
  }
  Result carried = Result::kDone;
  if (target.outcome == Outcome::kFound) {
    // Keeps the file's permissions; a file system without them (FAT) loses nothing by refusing.
    fchmod(file.get(), target.status.st_mode & 07777);
    carried = CarryAttributes(old.file.get(), file.get());
  }
  // The lock belongs to the open file, not to a descriptor: this second one keeps it while the
  // first is closed (which still reports a write the file system failed late), past the rename.
  const Descriptor locked(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (carried != Result::kDone || WriteAll(file.get(), contents) < contents.size() ||
      !Sync(file.get()) || !file.Close() ||
      renameat(target.parent, temporary.c_str(), target.parent, target.base.c_str()) != 0) {
    unlinkat(target.parent, temporary.c_str(), 0);
    return carried == Result::kRefused ? carried : Result::kFailed;
  }
  return SyncDirectory(target.parent, locked.get()) ? Result::kDone : Result::kFailed;
}

}  // namespace

Descriptor OpenBirthDateDirectory(const std::string& path) {
  return Descriptor(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

StoredBirthDate ReadBirthDateFile(int directory) {
  using Kind = StoredBirthDate::Kind;
  StoredBirthDate stored;
  if (std::optional<std::string> name = FoundName(directory)) {
    stored.name = *name;
  }
  const Walked file = WalkPath(directory, stored.name);
  if (!IsFile(file)) {
    stored.kind = KindOf(file);
    return stored;
  }
  const std::optional<std::string> bytes = OpenAndRead(file).bytes;
  stored.kind = bytes ? Kind::kRead : Kind::kUnreadable;
  stored.contents = bytes.value_or("");
  return stored;
}

bool WriteBirthDateFile(int directory, const std::string& name, std::string_view text,
                        SaveMoment moment) {
  const Walked target = WalkPath(directory, name);
  if (!IsFile(target) && target.outcome != Outcome::kCreatable) {
    return false;
  }
  std::string contents(text);
  contents += "\r\n";
  const FileAsFound old = IsFile(target) ? OpenAndRead(target) : FileAsFound{};
  if (old.bytes == contents) {
    return true;
  }
  SaveWay way = ChooseSaveWay(target, old, moment);
  if (way == SaveWay::kReplace) {
    const Result replaced = Replace(target, contents, old, moment);
    if (replaced != Result::kRefused) {
      return replaced == Result::kDone;
    }
    way = WithoutReplacing(old, moment);
  }
  return way == SaveWay::kInPlace && WriteInPlace(target, contents, *old.bytes);
}

DirectoryPath PathOfDirectory(int directory) {
  // What the kernel adds to the path of a directory that has been removed.
  constexpr std::string_view kRemoved = " (deleted)";
  std::string path(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  const ssize_t count = readlink(link.c_str(), path.data(), path.size());
  if (count <= 0 || static_cast<std::size_t>(count) == path.size() || path[0] != '/') {
    return {};
  }
  path.resize(static_cast<std::size_t>(count));
  // A directory of such a name that is still there has links.
  struct stat held {};
  const bool removed =
      path.ends_with(kRemoved) && fstat(directory, &held) == 0 && held.st_nlink == 0;
  if (removed) {
    path.resize(path.size() - kRemoved.size());
  }
  return {path, removed};
}

}  // namespace bio
