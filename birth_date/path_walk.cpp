#include "birth_date/path_walk.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace bio {
namespace {

using Outcome = Walked::Outcome;

// Puts the components of `path` in front of those still to walk (`pending`, the next at the
// back). A trailing slash asks, as a final "." does, for a directory: it becomes a final ".".
void Prepend(std::vector<std::string>& pending, std::string_view path) {
  std::vector<std::string> components;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t slash = std::min(path.find('/', i), path.size());
    if (slash > i) {
      components.emplace_back(path.substr(i, slash - i));
    }
    i = slash + 1;
  }
  if (path.ends_with('/') && !components.empty()) {
    components.emplace_back(".");
  }
  pending.insert(pending.end(), components.rbegin(), components.rend());
}

// The program's own rule for links in shared directories: the kernel's fs.protected_symlinks
// holds it for the last link of a name, and only where it is set; this one holds for every link.
bool MayFollow(int directory, const struct stat& link) {
  struct stat status {};
  if (fstatat(directory, "", &status, AT_EMPTY_PATH) != 0) {
    return false;
  }
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (status.st_mode & shared) != shared || link.st_uid == geteuid() ||
         link.st_uid == status.st_uid;
}

std::optional<std::string> LinkTarget(int directory, const std::string& name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t count = readlinkat(directory, name.c_str(), target.data(), target.size());
  if (count < 0 || static_cast<std::size_t>(count) == target.size()) {
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(count));
  return target;
}

class Walk {
 public:
  explicit Walk(int directory) { walked_.parent = directory; }

  // Whether the walk met more links than the kernel follows.
  bool Looped() const { return links_ > Walked::kMaxLinks; }

  Walked Run(std::string_view path) {
    // An empty name names nothing, and neither does an empty link (ENOENT).
    if (path.empty()) {
      return End(Outcome::kNone);
    }
    if (path.starts_with('/') && !Enter("/", AT_FDCWD)) {
      return End(Outcome::kFailed);
    }
    Prepend(pending_, path);
    if (pending_.empty()) {
      return Itself();
    }
    while (!pending_.empty()) {
      const std::string component = std::move(pending_.back());
      pending_.pop_back();
      if (component == "." || component == "..") {
        if (component == ".." && !Enter("..", walked_.parent)) {
          return End(Outcome::kFailed);
        }
        if (pending_.empty()) {
          return Itself();
        }
        continue;
      }
      struct stat status {};
      if (fstatat(walked_.parent, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
          return End(Outcome::kFailed);
        }
        // A missing last name may be made anew, as open() with O_CREAT makes it, also where a
        // link led there; a missing directory on the way leaves nowhere to make it.
        walked_.base = component;
        return End(pending_.empty() ? Outcome::kAbsent : Outcome::kNone);
      }
      if (S_ISLNK(status.st_mode)) {
        if (++links_ > Walked::kMaxLinks) {
          return End(Outcome::kNone);
        }
        if (!MayFollow(walked_.parent, status)) {
          return End(Outcome::kRefused);
        }
        const std::optional<std::string> target = LinkTarget(walked_.parent, component);
        if (!target) {
          return End(Outcome::kFailed);
        }
        if (target->empty()) {
          return End(Outcome::kNone);
        }
        if (target->starts_with('/') && !Enter("/", AT_FDCWD)) {
          return End(Outcome::kFailed);
        }
        Prepend(pending_, *target);
        if (pending_.empty()) {
          return Itself();  // a link to "/"
        }
        continue;
      }
      if (pending_.empty()) {
        walked_.base = component;
        walked_.status = status;
        return End(Outcome::kFound);
      }
      if (!S_ISDIR(status.st_mode)) {
        return End(Outcome::kNone);
      }
      if (!Enter(component.c_str(), walked_.parent)) {
        return End(Outcome::kFailed);
      }
    }
    return End(Outcome::kNone);  // not reached: every last component returns above
  }

 private:
  bool Enter(const char* name, int from) {
    Descriptor next(openat(from, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      return false;
    }
    walked_.held = std::move(next);
    walked_.parent = walked_.held.get();
    return true;
  }

  // The name ends in the directory the walk stands in.
  Walked Itself() {
    walked_.base.clear();
    return End(fstat(walked_.parent, &walked_.status) == 0 ? Outcome::kFound : Outcome::kFailed);
  }

  Walked End(Outcome outcome) {
    walked_.outcome = outcome;
    return std::move(walked_);
  }

  Walked walked_;
  std::vector<std::string> pending_;
  int links_ = 0;
};

// The kernel's own resolution of `path`, short of magic links (/proc/PID/fd/N and the like,
// whose text names no path the walk could follow): an O_PATH descriptor, or none with errno.
// A kernel older than openat2 (5.6) resolves them too; the comparison in Confirmed then tells
// where the walk's reading of them differs.
Descriptor ResolvedByTheKernel(int directory, std::string_view path) {
  const std::string name(path);
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, directory, name.c_str(), &how, sizeof how));
  if (fd < 0 && errno == ENOSYS) {
    return Descriptor(openat(directory, name.c_str(), O_PATH | O_CLOEXEC));
  }
  return Descriptor(fd);
}

// The walk reads links as text; the kernel has the last word on where a name leads, with every
// rule it applies as the machine is set (a mount's nosymfollow, fs.protected_symlinks, magic
// links, the permission to search). What the walk reached stands only where the kernel reaches
// the same; a name that passes a link the kernel will not follow is refused, as a link the
// program's own rule refuses.
Walked Confirmed(Walked walked, int directory, std::string_view path) {
  if (walked.outcome == Outcome::kRefused) {
    return walked;
  }
  const Descriptor kernel = ResolvedByTheKernel(directory, path);
  const int error = errno;
  struct stat status {};
  if (!kernel.valid() && error == ELOOP) {
    walked.outcome = Outcome::kRefused;
  } else if (walked.outcome == Outcome::kFound) {
    const bool same = kernel.valid() && fstat(kernel.get(), &status) == 0 &&
                      status.st_dev == walked.status.st_dev &&
                      status.st_ino == walked.status.st_ino;
    walked.outcome = same ? Outcome::kFound : Outcome::kFailed;
  } else if (walked.outcome == Outcome::kAbsent && (kernel.valid() || error != ENOENT)) {
    walked.outcome = Outcome::kFailed;
  }
  return walked;
}

}  // namespace

Walked WalkPath(int directory, std::string_view path) {
  Walk walk(directory);
  Walked walked = walk.Run(path);
  // A loop the walk has counted itself: the kernel's ELOOP then says no more.
  if (walk.Looped()) {
    return walked;
  }
  return Confirmed(std::move(walked), directory, path);
}

}  // namespace bio
