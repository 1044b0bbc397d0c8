#include "birth_date/path_walk.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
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

// The inode of procfs's top directory, whose links (self, thread-self, mounts) are plain ones.
constexpr ino_t kProcRootInode = 1;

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

// fs.protected_symlinks at its strictest (path_walk.h): the kernel holds it for the last link of
// a name, and only where it is set; the walk, for every link.
bool ProtectedSymlinksRefuse(const struct stat& directory, const struct stat& link) {
  const mode_t worldWritableSticky = S_ISVTX | S_IWOTH;
  return (directory.st_mode & worldWritableSticky) == worldWritableSticky &&
         link.st_uid != geteuid() && link.st_uid != directory.st_uid;
}

// The walk's own rules for a link in `directory`. Every link procfs holds below its top is a
// magic one.
bool Refuses(int directory, const struct stat& link) {
  struct stat status {};
  struct statfs system {};
  return fstatat(directory, "", &status, AT_EMPTY_PATH) != 0 || fstatfs(directory, &system) != 0 ||
         ProtectedSymlinksRefuse(status, link) ||
         (system.f_type == PROC_SUPER_MAGIC && status.st_ino != kProcRootInode);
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

// The walk's steps each end it with an outcome, or let it go on (none).
using Step = std::optional<Outcome>;

class Walk {
 public:
  explicit Walk(int directory) { walked_.parent = directory; }

  // Whether the walk met more links than the kernel follows.
  bool Looped() const { return links_ > Walked::kMaxLinks; }

  Walked Run(std::string_view path) {
    // An empty name names nothing (ENOENT).
    Step ended = path.empty() ? Outcome::kUnreachable : Take(path);
    while (!ended && !pending_.empty()) {
      std::string component = std::move(pending_.back());
      pending_.pop_back();
      ended = Visit(component);
    }
    return ended ? End(*ended) : Itself();
  }

 private:
  // Puts a name's components first, from the top directory where it is absolute.
  Step Take(std::string_view path) {
    if (path.starts_with('/') && !Enter("/")) {
      return Outcome::kUnknown;
    }
    Prepend(pending_, path);
    return std::nullopt;
  }

  Step Visit(const std::string& component) {
    if (component == "." || component == "..") {
      return component == "." || Enter("..") ? Step() : Outcome::kUnknown;
    }
    struct stat status {};
    if (fstatat(walked_.parent, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing last name may be made anew, as open() with O_CREAT makes it, also where a
      // link led there; a missing directory on the way leaves nowhere to make it.
      if (errno != ENOENT) {
        return Outcome::kUnknown;
      }
      walked_.base = component;
      return pending_.empty() ? Outcome::kCreatable : Outcome::kUnreachable;
    }
    if (S_ISLNK(status.st_mode)) {
      return Follow(component, status);
    }
    if (pending_.empty()) {
      walked_.base = component;
      walked_.status = status;
      return Outcome::kFound;
    }
    if (!S_ISDIR(status.st_mode)) {
      return Outcome::kUnreachable;
    }
    return Enter(component.c_str()) ? Step() : Outcome::kUnknown;
  }

  Step Follow(const std::string& link, const struct stat& status) {
    if (++links_ > Walked::kMaxLinks) {
      return Outcome::kUnreachable;
    }
    if (Refuses(walked_.parent, status)) {
      return Outcome::kRefused;
    }
    const std::optional<std::string> target = LinkTarget(walked_.parent, link);
    if (!target) {
      return Outcome::kUnknown;
    }
    // An empty link names nothing (ENOENT).
    return target->empty() ? Outcome::kUnreachable : Take(*target);
  }

  bool Enter(const char* name) {
    Descriptor next(openat(walked_.parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
    return End(fstat(walked_.parent, &walked_.status) == 0 ? Outcome::kFound : Outcome::kUnknown);
  }

  Walked End(Outcome outcome) {
    walked_.outcome = outcome;
    return std::move(walked_);
  }

  Walked walked_;
  std::vector<std::string> pending_;
  int links_ = 0;
};

Descriptor OpenAt2(int directory, const char* name) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_NO_MAGICLINKS;
  return Descriptor(static_cast<int>(syscall(SYS_openat2, directory, name, &how, sizeof how)));
}

// The kernel's own resolution of `path`, short of magic links: an O_PATH descriptor, or none
// with errno. Where openat2 itself is refused, as its answer on "." tells (ENOSYS before Linux
// 5.6; EPERM, EACCES or whatever else a sandbox's filter answers), plain openat resolves it: the
// walk has refused every magic link already.
Descriptor ResolvedByTheKernel(int directory, std::string_view path) {
  const std::string name(path);
  Descriptor resolved = OpenAt2(directory, name.c_str());
  const int error = errno;
  if (resolved.valid() || OpenAt2(directory, ".").valid()) {
    errno = error;
    return resolved;
  }
  return Descriptor(openat(directory, name.c_str(), O_PATH | O_CLOEXEC));
}

// The walk reads links as text; the kernel has the last word on where a name leads, with every
// rule it applies as the machine is set (a mount's nosymfollow, fs.protected_symlinks, magic
// links, the permission to search). What the walk reached stands only where the kernel reaches
// the same; a name that passes a link the kernel will not follow is refused, as a link the
// walk's own rules refuse.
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
    walked.outcome = same ? Outcome::kFound : Outcome::kUnknown;
  } else if (walked.outcome == Outcome::kCreatable && (kernel.valid() || error != ENOENT)) {
    walked.outcome = Outcome::kUnknown;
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
