#include "birth_date/birth_date_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  int get() const { return fd_; }
  // Closes now and tells whether that succeeded: some file systems report a failed write only
  // here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

std::vector<std::string> EntryNames(const std::string& directory) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, DirectoryCloser> entries(opendir(directory.c_str()));
  if (!entries) {
    return names;
  }
  while (const dirent* entry = readdir(entries.get())) {
    names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The spelling of the file's name present in `directory`: "Bio.ini" when it exists, else the
// first other spelling in sorted order.
std::optional<std::string> FoundName(const std::string& directory) {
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
void RemoveLeftovers(const std::string& directory, std::string_view base) {
  for (const std::string& name : EntryNames(directory)) {
    if (!IsTemporaryName(name, base)) {
      continue;
    }
    const std::string path = directory + '/' + name;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid()) {
      continue;
    }
    Descriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() >= 0 && flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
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
// `path`. Another save may have found it unlocked in the moment between creating and locking
// and removed it as a leftover; the lock waits for that removal, and a file no longer linked is
// replaced by a new one. Where locks are missing, the file stays unlocked.
Descriptor CreateTemporary(const std::string& directory, std::string_view base, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directory + '/' + std::string(base) + std::string(kTemporaryInfix) + RandomSuffix();
    Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0) {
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
  return Descriptor(-1);
}

// After a rename, the directory holds the new name only in memory until it is synced as well.
// A directory the process may not read is synced with the rest of its file system, through the
// renamed file.
bool SyncDirectory(const std::string& directory, int renamedFile) {
  const Descriptor entries(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entries.get() < 0) {
    return errno == EACCES && syncfs(renamedFile) == 0;
  }
  return Sync(entries.get());
}

// The file a save replaces: the path itself, or the regular file a link at the path names.
// Nothing when the path names something else (a directory, a device, a link to nothing).
std::optional<std::string> SaveTarget(const std::string& path, std::optional<mode_t>& mode) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) {
    struct stat status {};
    if (errno != ENOENT || lstat(path.c_str(), &status) == 0) {
      return std::nullopt;
    }
    mode.reset();
    return path;
  }
  struct stat status {};
  if (stat(resolved.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  mode = status.st_mode & 07777;
  return std::string(resolved.get());
}

}  // namespace

StoredBirthDate ReadBirthDateFile(const std::string& directory) {
  using Kind = StoredBirthDate::Kind;
  StoredBirthDate stored;
  if (std::optional<std::string> name = FoundName(directory)) {
    stored.name = *name;
  }
  const std::string path = directory + '/' + stored.name;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const bool linkToNothing = lstat(path.c_str(), &status) == 0;
    stored.kind = linkToNothing     ? Kind::kNotAFile
                  : errno == ENOENT ? Kind::kAbsent
                                    : Kind::kUnreadable;
    return stored;
  }
  if (!S_ISREG(status.st_mode)) {
    stored.kind = Kind::kNotAFile;
    return stored;
  }
  // Without blocking, should the file have been replaced by a FIFO since it was looked at.
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0 || fstat(file.get(), &status) != 0) {
    stored.kind = Kind::kUnreadable;
    return stored;
  }
  if (!S_ISREG(status.st_mode)) {
    stored.kind = Kind::kNotAFile;
    return stored;
  }
  if (static_cast<std::size_t>(status.st_size) > kMaxBirthDateFileSize ||
      !ReadBounded(file.get(), stored.contents)) {
    stored.contents.clear();
    stored.kind = Kind::kUnreadable;
    return stored;
  }
  stored.kind = Kind::kRead;
  return stored;
}

bool WriteBirthDateFile(const std::string& directory, const std::string& name,
                        std::string_view text) {
  std::optional<mode_t> mode;
  const std::optional<std::string> target = SaveTarget(directory + '/' + name, mode);
  if (!target) {
    return false;
  }
  const std::size_t slash = target->rfind('/');
  const std::string targetDirectory = slash == std::string::npos ? "."
                                      : slash == 0               ? "/"
                                                                 : target->substr(0, slash);
  const std::string base = slash == std::string::npos ? *target : target->substr(slash + 1);
  RemoveLeftovers(targetDirectory, base);

  std::string temporary;
  Descriptor file = CreateTemporary(targetDirectory, base, temporary);
  if (file.get() < 0) {
    return false;
  }
  if (mode) {
    // Keeps the file's permissions; a file system without them (FAT) loses nothing by refusing.
    fchmod(file.get(), *mode);
  }
  std::string contents(text);
  contents += "\r\n";
  // The lock belongs to the open file, not to a descriptor: this second one keeps it while the
  // first is closed (which still reports a write the file system failed late), past the rename.
  const Descriptor locked(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (!WriteAll(file.get(), contents) || !Sync(file.get()) || !file.Close() ||
      rename(temporary.c_str(), target->c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return SyncDirectory(targetDirectory, locked.get());
}

}  // namespace bio
