// The walk that follows a name as the kernel's open() does, checked against the kernel itself:
// random trees of directories, files and links (relative and absolute, with and without
// trailing slashes, through "." and "..", dangling, looping), every name in each tree walked by
// both, also where the program's openat2 is refused. BIO_PATH_WALK_SEED chooses another seed than
// the fixed one; a failure names the seed and the tree. Then such trees in folders that several
// users share, walked as root and as nobody, with links the kernel or the program will not follow;
// and the shapes of links users make, through the store, on a real directory.
#include "birth_date/path_walk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "birth_date/birth_date_store.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

using Outcome = Walked::Outcome;

constexpr int kTrees = 2000;
// Fewer: each is walked twice, and every name is traced through the links that must stop it.
constexpr int kSharedTrees = 300;

unsigned Seed() {
  const char* chosen = std::getenv("BIO_PATH_WALK_SEED");
  return chosen != nullptr ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 20261214u;
}

int Pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Who owns what in the shared trees: root, nobody, and a third user who needs no entry in the
// user database.
enum Owner { kRoot, kNobody, kStranger };
constexpr const char* kOwnerNames[] = {"root", "nobody", "4242"};
constexpr unsigned kStrangerId = 4242;

struct Users {
  unsigned nobody;
  unsigned nogroup;
  unsigned Uid(Owner owner) const {
    return owner == kRoot ? 0 : owner == kNobody ? nobody : kStrangerId;
  }
  unsigned Gid(Owner owner) const {
    return owner == kRoot ? 0 : owner == kNobody ? nogroup : kStrangerId;
  }
};

// The folders of the shared trees: sticky and world-writable like /tmp, of each owner; sticky
// ones only the owner writes, and world-writable ones without the sticky bit; ordinary ones of
// nobody's, and of root's, where nobody makes no file; and a stranger's that no one else may
// search, never a tree's top.
struct Folder {
  mode_t mode;
  Owner owner;
};
constexpr Folder kFolders[] = {{01777, kRoot},   {01777, kNobody},  {01777, kStranger},
                               {01755, kNobody}, {0777, kStranger}, {0755, kNobody},
                               {0755, kRoot},    {0700, kStranger}};
constexpr int kOpenFolders = 7;

// The child's descriptors that links of the shared trees name through /proc/self/fd: a file of
// the tree, a file removed since, and a pipe.
constexpr int kHeldFd = 100;
constexpr int kGoneFd = 101;
constexpr int kPipeFd = 102;

// The longest name a directory takes, and one it does not take.
const std::string kLongName = "W" + std::string(NAME_MAX - 1, 'l');
const std::string kTooLongName(NAME_MAX + 1, 'm');

// A text for a failure's message, the long names in it shortened.
std::string Shown(std::string text) {
  for (const std::string* name : {&kLongName, &kTooLongName}) {
    const std::string shown = "<" + std::to_string(name->size()) + " bytes>";
    for (std::size_t at = text.find(*name); at != std::string::npos; at = text.find(*name, at)) {
      text.replace(at, name->size(), shown);
    }
  }
  return text;
}

bool MakeFile(const std::string& path, std::string_view contents) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && write(fd, contents.data(), contents.size()) ==
                                      static_cast<ssize_t>(contents.size());
  if (fd >= 0) {
    close(fd);
  }
  return written;
}

// A tree below `root`, its entries named from a small pool so that links meet them often; names
// no other directory on the way up holds, so a walk that climbs out of the tree finds nothing
// there in either resolution. It reports what it could not make instead of failing the test, as
// it is also made in a child process.
class RandomTree {
 public:
  // In ordinary folders of the running user; with `users` (as root), in folders of theirs
  // (kFolders), its files and links given to any of them, links also into /proc, and names as
  // long as a directory takes.
  RandomTree(std::mt19937& random, std::string root, const Users* users = nullptr)
      : random_(random), root_(std::move(root)), users_(users) {
    directories_.push_back("");
    if (users_ != nullptr) {
      Share("", kFolders[Pick(0, kOpenFolders - 1)]);
      held_ = Name();
      Check(MakeFile(Full(held_), held_), "the file " + held_);
      names_.push_back(held_);
    }
    const int entries = Pick(4, 12);
    for (int i = 0; i < entries; ++i) {
      const std::string& parent = directories_[Pick(0, static_cast<int>(directories_.size()) - 1)];
      const std::string path = (parent.empty() ? "" : parent + "/") + Name();
      struct stat status {};
      if (lstat(Full(path).c_str(), &status) == 0) {
        continue;
      }
      const int kind = Pick(0, 9);
      if (kind < 2) {
        Check(mkdir(Full(path).c_str(), 0755) == 0, "the directory " + path);
        if (users_ != nullptr) {
          Share(path, kFolders[Pick(0, static_cast<int>(std::size(kFolders)) - 1)]);
        }
        directories_.push_back(path);
      } else if (kind < 4) {
        Check(MakeFile(Full(path), path), "the file " + path);
        if (users_ != nullptr) {
          Give(path, static_cast<Owner>(Pick(0, 2)));
        }
      } else {
        const std::string target = Target();
        Check(symlink(target.c_str(), Full(path).c_str()) == 0, path + " -> " + target);
        description_ += path + " -> " + target;
        if (users_ != nullptr) {
          const auto owner = static_cast<Owner>(Pick(0, 2));
          Give(path, owner);
          description_ += std::string(" (") + kOwnerNames[owner] + "'s)";
        }
        description_ += "\n";
        links_.push_back(path);
      }
      names_.push_back(path);
    }
  }

  // The names to walk: every entry, each also with a trailing slash, and a few made-up paths.
  std::vector<std::string> Names() {
    std::vector<std::string> names = names_;
    for (const std::string& name : names_) {
      names.push_back(name + "/");
    }
    for (int i = 0; i < 3; ++i) {
      names.push_back(Target());
    }
    return names;
  }
  // The tree's links, and in the shared trees its folders, for a failure's message.
  const std::string& Description() const { return description_; }
  // What could not be made, or nothing.
  const std::string& Problems() const { return problems_; }
  // Paths from the tree's top.
  const std::vector<std::string>& Directories() const { return directories_; }
  const std::vector<std::string>& Links() const { return links_; }
  // The shared trees' file for the child to hold open.
  const std::string& Held() const { return held_; }

 private:
  int Pick(int low, int high) { return bio::Pick(random_, low, high); }
  std::string Full(const std::string& path) const { return root_ + "/" + path; }
  void Check(bool made, const std::string& what) {
    if (!made) {
      problems_ += "cannot make " + what + ": " + std::strerror(errno) + "\n";
    }
  }
  void Give(const std::string& path, Owner owner) {
    Check(lchown(Full(path).c_str(), users_->Uid(owner), users_->Gid(owner)) == 0,
          path + " " + kOwnerNames[owner] + "'s");
  }
  void Share(const std::string& path, const Folder& folder) {
    Give(path, folder.owner);
    Check(chmod(Full(path).c_str(), folder.mode) == 0, path + " a folder");
    std::ostringstream shown;
    shown << (path.empty() ? "." : path) << "/ (" << std::oct << folder.mode << ", "
          << kOwnerNames[folder.owner] << "'s)\n";
    description_ += shown.str();
  }
  std::string Name() {
    static const char* const kPool[] = {"Wa", "Wb", "Wc", "Wd", "We", "Wf"};
    // The shared trees' pool holds a name of the greatest length too.
    const int pick = Pick(0, users_ != nullptr ? 6 : 5);
    return pick == 6 ? kLongName : kPool[pick];
  }
  // A link target: a path of pool names, ".", ".." and a missing name, from the tree's root
  // when absolute, now and then with doubled or trailing slashes, or just "/", "." or "..";
  // in the shared trees also a name in /proc.
  std::string Target() {
    if (users_ != nullptr && Pick(0, 5) == 0) {
      return ProcTarget();
    }
    switch (Pick(0, 19)) {
      case 0:
        return "/";
      case 1:
        return ".";
      case 2:
        return "..";
      default:
        break;
    }
    std::string target = Pick(0, 4) == 0 ? root_ + "/" : "";
    target += Components();
    if (Pick(0, 3) == 0) {
      target += "/";
    }
    return target;
  }
  std::string Components() {
    std::string path;
    const int components = Pick(1, 4);
    for (int i = 0; i < components; ++i) {
      if (i > 0) {
        path += Pick(0, 9) == 0 ? "//" : "/";
      }
      const int kind = Pick(0, 9);
      path += kind == 0 ? "." : kind == 1 ? ".." : kind == 2 ? Missing() : Name();
    }
    return path;
  }
  // In the shared trees now and then a name too long for any directory.
  std::string Missing() { return users_ != nullptr && Pick(0, 3) == 0 ? kTooLongName : "Wmissing"; }
  // The child's descriptors, its working directory (the tree's top) and its root, each a magic
  // link; or /proc/self, an ordinary link, and the directory of descriptors below it.
  std::string ProcTarget() {
    switch (Pick(0, 5)) {
      case 0:
        return "/proc/self/fd/" + std::to_string(kHeldFd) + Below();
      case 1:
        return "/proc/self/fd/" + std::to_string(kGoneFd);
      case 2:
        return "/proc/self/fd/" + std::to_string(kPipeFd);
      case 3:
        return "/proc/self/cwd" + Below();
      case 4:
        return "/proc/self/root" + root_ + Below();
      default: {
        static const char* const kSelf[] = {"/proc/self", "/proc/self/", "/proc/self/fd",
                                            "/proc/self/fd/"};
        return kSelf[Pick(0, 3)];
      }
    }
  }
  // Nothing, a trailing slash, or a path further down.
  std::string Below() {
    const int kind = Pick(0, 2);
    return kind == 0 ? "" : kind == 1 ? "/" : "/" + Components();
  }

  std::mt19937& random_;
  std::string root_;
  const Users* users_;
  std::vector<std::string> directories_;
  std::vector<std::string> names_;
  std::vector<std::string> links_;
  std::string held_;
  std::string description_;
  std::string problems_;
};

struct Reached {
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const Reached&, const Reached&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Reached& reached) {
    return reached.found ? out << "inode " << reached.inode << " of device " << reached.device
                         : out << "nothing";
  }
};

// What the kernel makes of a name: what it reaches, or the error it stops at.
struct Resolution {
  Reached reached;
  int error = 0;
  friend std::ostream& operator<<(std::ostream& out, const Resolution& resolution) {
    return resolution.reached.found ? out << "reaches " << resolution.reached
                                    : out << "stops (" << std::strerror(resolution.error) << ")";
  }
};

Resolution Resolved(bool resolved, const struct stat& status) {
  return resolved ? Resolution{{true, status.st_dev, status.st_ino}, 0} : Resolution{{}, errno};
}

Resolution ByTheKernelsStat(int root, const std::string& name) {
  struct stat status {};
  return Resolved(fstatat(root, name.c_str(), &status, 0) == 0, status);
}

// The kernel's resolution short of the magic links of /proc, which name no path. Handed in with
// zeros after it, as a larger struct, which a filter of RefuseOpenat2 lets pass.
Resolution WithoutMagicLinks(int root, const std::string& name) {
  struct {
    open_how how;
    std::uint64_t beyond;
  } larger{};
  larger.how.flags = O_PATH | O_CLOEXEC;
  larger.how.resolve = RESOLVE_NO_MAGICLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, root, name.c_str(), &larger, sizeof larger));
  struct stat status {};
  const Resolution resolution = Resolved(fd >= 0 && fstat(fd, &status) == 0, status);
  if (fd >= 0) {
    close(fd);
  }
  return resolution;
}

Reached ByTheKernelsOpen(int root, const std::string& name) {
  const int fd = openat(root, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  const bool found = fd >= 0 && fstat(fd, &status) == 0;
  if (fd >= 0) {
    close(fd);
  }
  return found ? Reached{true, status.st_dev, status.st_ino} : Reached{};
}

Reached ByTheWalk(const Walked& walked) {
  if (walked.outcome != Outcome::kFound) {
    return {};
  }
  return {true, walked.status.st_dev, walked.status.st_ino};
}

std::string Told(const Walked& walked) {
  std::ostringstream told;
  switch (walked.outcome) {
    case Outcome::kCreatable:
      told << "finds \"" << Shown(walked.base) << "\" absent";
      break;
    case Outcome::kFound:
      told << "reaches " << ByTheWalk(walked);
      break;
    case Outcome::kUnreachable:
      told << "reaches nothing";
      break;
    case Outcome::kRefused:
      told << "refuses it";
      break;
    case Outcome::kUnknown:
      told << "fails";
      break;
  }
  return told.str();
}

// Where open() with O_CREAT makes a file for a name that reaches none: that file's inode, and
// the path /proc gives it, to remove it again; nothing where it makes none, and why.
struct Made {
  Reached file;
  std::string path;
  int error = 0;
};

Made MadeByTheKernelsOpen(int root, const std::string& name) {
  const int fd = openat(root, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    return {{}, {}, errno};
  }
  struct stat status {};
  std::string path(PATH_MAX, '\0');
  const ssize_t count =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
  path.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  const bool made = fstat(fd, &status) == 0;
  close(fd);
  return {made ? Reached{true, status.st_dev, status.st_ino} : Reached{}, path};
}

// What stands where the walk would make a new file, once the kernel has made its own.
Reached WhereTheWalkMakes(const Walked& walked) {
  struct stat status {};
  if (walked.outcome != Outcome::kCreatable ||
      fstatat(walked.parent, walked.base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  return {true, status.st_dev, status.st_ino};
}

// Whether the directory the walk ends in takes no new file under the walk's last name either,
// with the error the kernel's open() gave; one it does take is removed again.
bool RefusesTheSame(const Walked& walked, int error) {
  const int fd = openat(walked.parent, walked.base.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return errno == error;
  }
  close(fd);
  unlinkat(walked.parent, walked.base.c_str(), 0);
  return false;
}

// The program's and the kernel's reasons to stop short of where a link's text leads, besides
// the magic links the kernel tells of itself; asked in the shared trees only.
struct Refusals {
  // Whether the kernel's resolution of a name (given how it ends) passes a link of another user
  // in a shared folder.
  std::function<bool(const std::string&, const Resolution&)> passesAStrangersLink;
  // Whether a mount's nosymfollow is what stops the kernel on a name.
  std::function<bool(const std::string&)> stoppedByNoSymFollow;
};

// How often each case was met, so that a run shows it checked something.
struct Tally {
  int walked = 0;
  int found = 0;
  int foundThroughALink = 0;
  int foundByALongName = 0;
  int madeThroughALink = 0;
  int refusedMagicLink = 0;
  int refusedOnNoSymFollow = 0;
  int refusedStrangersLink = 0;
};

// Walks `name` from `root` and holds the walk against the kernel, both as the effective user:
// what the walk reaches the kernel reaches; where the walk would make a new file the kernel's
// open() with O_CREAT makes it (or the directory takes no file of the user's); a name that
// passes a magic link, a link on a nosymfollow mount or another user's link in a shared folder
// is refused, and no other, unless the kernel itself loops. The kernel's new file is removed at
// once. Returns what went wrong, or nothing.
std::string Compare(int root, const std::string& name, const Refusals& refusals, Tally& tally) {
  const Resolution kernel = ByTheKernelsStat(root, name);
  const Resolution withoutMagic = WithoutMagicLinks(root, name);
  const bool magic = withoutMagic.error == ELOOP && kernel.error != ELOOP;
  const bool noSymFollow =
      kernel.error == ELOOP && refusals.stoppedByNoSymFollow && refusals.stoppedByNoSymFollow(name);
  const bool strangers =
      refusals.passesAStrangersLink && refusals.passesAStrangersLink(name, kernel);
  // The walk goes first, before the kernel's file is there.
  const Walked walk = WalkPath(root, name);
  const Made made = kernel.reached.found ? Made{} : MadeByTheKernelsOpen(root, name);
  const Reached whereTheWalkMakes = WhereTheWalkMakes(walk);
  std::string wrong;
  const bool refused = walk.outcome == Outcome::kRefused;
  if (magic || noSymFollow || strangers) {
    if (!refused) {
      wrong = "the walk must refuse it";
    }
  } else if (kernel.reached.found) {
    if (ByTheWalk(walk) != kernel.reached) {
      wrong = "the walk must reach what the kernel reaches";
    }
  } else if (walk.outcome == Outcome::kFound) {
    wrong = "the walk reaches what the kernel does not";
  } else if (made.file.found) {
    if (whereTheWalkMakes != made.file) {
      wrong = "the walk must make the file where the kernel makes it";
    }
  } else if (walk.outcome == Outcome::kCreatable && !RefusesTheSame(walk, made.error)) {
    wrong = "the walk would make a file where the kernel makes none";
  } else if (refused && kernel.error != ELOOP) {
    wrong = "the walk refuses what nothing refuses";
  }
  if (made.file.found && unlink(made.path.c_str()) != 0) {
    wrong += (wrong.empty() ? "" : "; ") + std::string("the kernel's new file stays behind");
  }

  ++tally.walked;
  struct stat status {};
  const bool link =
      fstatat(root, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
  if (walk.outcome == Outcome::kFound) {
    ++tally.found;
    tally.foundThroughALink += link;
    tally.foundByALongName += name.find(kLongName) != std::string::npos;
  }
  tally.madeThroughALink += made.file.found && link && walk.outcome == Outcome::kCreatable;
  // Refusals counted where one reason alone stands behind them.
  if (refused && magic + noSymFollow + strangers == 1) {
    tally.refusedMagicLink += magic;
    tally.refusedOnNoSymFollow += noSymFollow;
    tally.refusedStrangersLink += strangers;
  }
  if (wrong.empty()) {
    return {};
  }
  std::ostringstream told;
  told << "walking \"" << Shown(name) << "\": the walk " << Told(walk) << ", the kernel " << kernel;
  if (withoutMagic.reached != kernel.reached) {
    told << " (short of magic links it " << withoutMagic << ")";
  }
  if (!kernel.reached.found) {
    told << " and "
         << (made.file.found ? "makes " + Shown(made.path)
                             : std::string("makes none (") + std::strerror(made.error) + ")");
  }
  told << (magic ? "; it passes a magic link" : "")
       << (noSymFollow ? "; it passes a link on a nosymfollow mount" : "")
       << (strangers ? "; it passes another user's link in a shared folder" : "") << ": " << wrong;
  return told.str();
}

// Root and nobody, who walk each shared tree in turn.
struct Walker {
  const char* name;
  unsigned uid;
  unsigned gid;
};
constexpr Walker kRootWalker{"root", 0, 0};

// In the child, whose real and saved ids stay root's: acts as `walker` until the next call.
bool ActAs(const Walker& walker) {
  return seteuid(0) == 0 && setegid(walker.gid) == 0 && seteuid(walker.uid) == 0;
}

// The links of a shared tree below `root` that `user` may not follow: another user's, in a
// folder that is sticky and that everyone may write, whose owner is not the link's either.
std::vector<std::string> StrangersLinks(const RandomTree& tree, const std::string& root,
                                        unsigned user) {
  std::vector<std::string> links;
  for (const std::string& path : tree.Links()) {
    const std::string link = root + "/" + path;
    struct stat status {};
    struct stat folder {};
    const mode_t shared = S_ISVTX | S_IWOTH;
    if (lstat(link.c_str(), &status) == 0 &&
        stat(link.substr(0, link.rfind('/')).c_str(), &folder) == 0 &&
        (folder.st_mode & shared) == shared && status.st_uid != user &&
        status.st_uid != folder.st_uid) {
      links.push_back(link);
    }
  }
  return links;
}

// Whether the kernel's resolution of `name`, as `walker`, passes `link`: the link is swapped for
// one of the walker's that ends every resolution passing it other than `before` ended (in a
// loop; in a missing name where the name loops already), and put back.
bool Passes(int root, const std::string& name, const Resolution& before, const std::string& link,
            const Walker& walker, std::string& problems) {
  const std::size_t slash = link.rfind('/');
  const std::string saved = link.substr(0, slash) + "/Wsaved";
  const int stop = before.error == ELOOP ? ENOENT : ELOOP;
  const std::string probe = stop == ELOOP ? link.substr(slash + 1) : "Wprobe-missing";
  if (!ActAs(kRootWalker) || rename(link.c_str(), saved.c_str()) != 0) {
    problems += "cannot set aside " + Shown(link) + "\n";
    ActAs(walker);
    return false;
  }
  const bool swapped = symlink(probe.c_str(), link.c_str()) == 0 &&
                       lchown(link.c_str(), walker.uid, walker.gid) == 0 && ActAs(walker);
  const Resolution during = swapped ? ByTheKernelsStat(root, name) : Resolution{};
  if (!swapped || !ActAs(kRootWalker) || rename(saved.c_str(), link.c_str()) != 0 ||
      !ActAs(walker)) {
    problems += "cannot swap " + Shown(link) + " for a probe and back\n";
  }
  return swapped && during.error == stop;
}

// Whether the nosymfollow of the mount at `place` is what stops the kernel on `name`, as
// `walker`: without it the kernel resolves the name, or stops at something else than a loop.
bool StoppedByNoSymFollow(int root, const std::string& name, const std::string& place,
                          const Walker& walker, std::string& problems) {
  if (!ActAs(kRootWalker) || !Rebind(place, 0) || !ActAs(walker)) {
    problems += "cannot lift nosymfollow from " + Shown(place) + "\n";
    ActAs(walker);
    return false;
  }
  const Resolution without = ByTheKernelsStat(root, name);
  if (!ActAs(kRootWalker) || !Rebind(place, MS_NOSYMFOLLOW) || !ActAs(walker)) {
    problems += "cannot put nosymfollow back on " + Shown(place) + "\n";
  }
  return without.error != ELOOP;
}

// Opens `path` as the descriptor `fd`.
bool Hold(const std::string& path, int fd) {
  const int opened = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool held = opened >= 0 && dup2(opened, fd) == fd;
  if (opened >= 0) {
    close(opened);
  }
  return held;
}

// A child's exit status when it could not make its world: mounts of its own, a root directory
// of its own, the user nobody.
constexpr int kCannot = 77;
// As many failures as a message tells in full.
constexpr int kToldFailures = 5;

// In a child: a mount namespace of its own, shut in the directory `scratch` with /proc bound
// there, so that links to "/" and ".." past the top end inside it and no file the kernel makes
// for a name lands outside.
bool ShutIn(const std::string& scratch) {
  return UnshareMounts() &&
         mount("/proc", (scratch + "/proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
         chroot(scratch.c_str()) == 0 && chdir("/") == 0;
}

// Walks kTrees random trees made below `above` in ordinary folders, as the user the process is.
// Leaves in the directory `report` what went wrong ("failures") and the tally ("tallies").
bool WalkPlainTrees(const std::string& above, unsigned seed, const std::string& report) {
  std::mt19937 random(seed);
  Tally tally;
  std::string failures;
  for (int tree = 0; tree < kTrees && failures.empty(); ++tree) {
    const std::string root = above + "/trees/" + std::to_string(tree);
    const std::string at = "seed " + std::to_string(seed) + ", tree " + std::to_string(tree);
    if (mkdir(root.c_str(), 0755) != 0) {
      failures = at + ": cannot make its top\n";
      break;
    }
    RandomTree made(random, root);
    failures = made.Problems();
    const Descriptor held(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held.valid()) {
      failures += at + ": cannot enter it\n";
    }
    for (const std::string& name : made.Names()) {
      if (!failures.empty()) {
        break;
      }
      if (ByTheKernelsOpen(held.get(), name) != ByTheKernelsStat(held.get(), name).reached) {
        failures = at + ": the kernel's open and stat disagree on \"" + name + "\"\n";
      }
      const std::string wrong = Compare(held.get(), name, {}, tally);
      if (!wrong.empty()) {
        failures += at + ", " + wrong + ", in:\n" + made.Description();
      }
    }
  }
  const std::string counts(reinterpret_cast<const char*>(&tally), sizeof tally);
  return MakeFile(report + "/failures", failures) && MakeFile(report + "/tallies", counts);
}

// The child's part: shut in the scratch directory, makes the shared trees as root and walks
// each as every walker. Leaves in the scratch directory what went wrong
// ("failures") and the walkers' tallies ("tallies").
int WalkSharedTrees(const std::string& scratch, unsigned seed, const Users& users,
                    const std::vector<Walker>& walkers, int openat2Refusal) {
  int ends[2];
  if (!ShutIn(scratch) || setgroups(0, nullptr) != 0 || !ActAs(walkers.back()) ||
      !ActAs(kRootWalker) || pipe2(ends, O_CLOEXEC) != 0 || dup2(ends[0], kPipeFd) != kPipeFd ||
      (openat2Refusal != 0 && !RefuseOpenat2(openat2Refusal))) {
    return kCannot;
  }
  // Held, so that /proc/self and its directory of descriptors keep their inodes from one
  // resolution to the next.
  const Descriptor self(open("/proc/self/", O_PATH | O_CLOEXEC));
  const Descriptor descriptors(open("/proc/self/fd/", O_PATH | O_CLOEXEC));
  std::mt19937 random(seed);
  std::vector<Tally> tallies(walkers.size());
  std::string failures = self.valid() && descriptors.valid() ? "" : "cannot hold /proc/self open\n";
  bool broken = !failures.empty();
  int failed = 0;
  for (int tree = 0; tree < kSharedTrees && !broken; ++tree) {
    const std::string root = "/up/trees/" + std::to_string(tree);
    const std::string at = "seed " + std::to_string(seed) + ", tree " + std::to_string(tree);
    if (mkdir(root.c_str(), 0755) != 0) {
      failures += at + ": cannot make its top\n";
      break;
    }
    RandomTree made(random, root, &users);
    std::string problems = made.Problems();
    const std::string gone = root + "/Wgone";
    if (!Hold(root + "/" + made.Held(), kHeldFd) || !MakeFile(gone, "") || !Hold(gone, kGoneFd) ||
        unlink(gone.c_str()) != 0) {
      problems += "cannot hold its files open\n";
    }
    // A third of the trees have a folder mounted with nosymfollow.
    std::string place;
    if (Pick(random, 0, 2) == 0) {
      const std::vector<std::string>& directories = made.Directories();
      const std::string& directory =
          directories[Pick(random, 0, static_cast<int>(directories.size()) - 1)];
      place = directory.empty() ? root : root + "/" + directory;
      if (!Bind(place, place, MS_NOSYMFOLLOW)) {
        problems += "cannot mount " + Shown(place) + " with nosymfollow\n";
      }
    }
    const Descriptor held(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held.valid() || chdir(root.c_str()) != 0) {
      problems += "cannot enter it\n";
    }
    const std::string description =
        Shown(made.Description() + (place.empty() ? "" : "nosymfollow on " + place + "\n")) +
        "/proc/self/fd/" + std::to_string(kHeldFd) + " is " + Shown(made.Held()) + ", " +
        std::to_string(kGoneFd) + " a removed file, " + std::to_string(kPipeFd) +
        " a pipe; the working directory is the tree's top\n";
    const std::vector<std::string> names = made.Names();
    for (std::size_t w = 0; w < walkers.size() && problems.empty(); ++w) {
      const Walker& walker = walkers[w];
      const std::vector<std::string> strangers = StrangersLinks(made, root, walker.uid);
      Refusals refusals;
      refusals.passesAStrangersLink = [&](const std::string& name, const Resolution& before) {
        for (const std::string& link : strangers) {
          if (Passes(held.get(), name, before, link, walker, problems)) {
            return true;
          }
        }
        return false;
      };
      if (!place.empty()) {
        refusals.stoppedByNoSymFollow = [&](const std::string& name) {
          return StoppedByNoSymFollow(held.get(), name, place, walker, problems);
        };
      }
      if (!ActAs(walker)) {
        problems += std::string("cannot act as ") + walker.name + "\n";
      }
      for (std::size_t i = 0; i < names.size() && problems.empty(); ++i) {
        const std::string wrong = Compare(held.get(), names[i], refusals, tallies[w]);
        if (!wrong.empty() && ++failed <= kToldFailures) {
          failures += at + ", as " + walker.name + ", " + wrong + ", in:\n" + description;
        }
      }
      ActAs(kRootWalker);
    }
    if (!problems.empty()) {
      failures += at + ":\n" + problems + "in:\n" + description;
      broken = true;
    }
    if (chdir("/") != 0 || (!place.empty() && umount2(place.c_str(), MNT_DETACH) != 0)) {
      failures += at + ": cannot leave it\n";
      broken = true;
    }
  }
  if (failed > kToldFailures) {
    failures += "and " + std::to_string(failed - kToldFailures) + " more names\n";
  }
  const std::string counts(reinterpret_cast<const char*>(tallies.data()),
                           tallies.size() * sizeof(Tally));
  return MakeFile("/failures", failures) && MakeFile("/tallies", counts) ? 0 : 1;
}

// The ways the kernel answers the program's openat2: as it should, and refused, as a sandbox's
// filter refuses it, where the walk holds its rules on its own.
constexpr std::pair<const char*, int> kOpenat2Ways[] = {{"openat2", 0},
                                                        {"openat2 answering EPERM", EPERM}};

// The trees made by the user the test runs as, in ordinary folders. As root, in a child shut in
// the scratch directory: root could make a file anywhere a link leads. Where openat2 is refused,
// in a child too: the filter stays for good.
TEST(PathWalkTest, ReachesWhatTheKernelReachesInRandomTrees) {
  const unsigned seed = Seed();
  const bool root = geteuid() == 0;
  for (const auto& [way, refusal] : kOpenat2Ways) {
    SCOPED_TRACE(way);
    const Scratch scratch;
    // Two levels above the trees, so that ".." rarely climbs out of the scratch directory.
    for (const char* directory : {"up", "up/trees", "proc"}) {
      ASSERT_EQ(mkdir(scratch.Path(directory).c_str(), 0755), 0) << directory;
    }
    const auto walk = [&, refusal = refusal] {
      if ((root && !ShutIn(scratch.directory_)) || (refusal != 0 && !RefuseOpenat2(refusal))) {
        return kCannot;
      }
      return WalkPlainTrees(root ? "/up" : scratch.Path("up"), seed,
                            root ? "/" : scratch.directory_)
                 ? 0
                 : 1;
    };
    const int status = root || refusal != 0 ? InChild(walk) : walk();
    if (status == kCannot) {
      GTEST_SKIP() << "no mount namespace or root directory of its own, or no seccomp filter, here";
    }
    ASSERT_EQ(status, 0) << "the walk could not report";
    const std::string failures = scratch.Get("failures");
    EXPECT_TRUE(failures.empty()) << failures;
    Tally tally;
    const std::string counts = scratch.Get("tallies");
    ASSERT_EQ(counts.size(), sizeof tally);
    std::memcpy(&tally, counts.data(), counts.size());
    // The trees are worth their time: both outcomes, many names reached through links, and new
    // files made behind links.
    EXPECT_GT(tally.found, tally.walked / 5);
    EXPECT_LT(tally.found, tally.walked * 4 / 5);
    EXPECT_GT(tally.foundThroughALink, tally.walked / 20);
    EXPECT_GT(tally.madeThroughALink, tally.walked / 100);
  }
}

// Trees as in the test above, but in folders that root, nobody and a third user share: some
// sticky and world-writable, some closed to everyone but their owner; their files and links
// given to any of the three; links into /proc, names as long as a directory takes, and now and
// then a folder mounted with nosymfollow. Each is walked as root and as nobody, and every name
// held against the kernel as that user (see Compare), with openat2 and where it is refused. The
// child that walks them reports back what went wrong and how often each case was met, so that the
// test cannot pass on nothing.
TEST(PathWalkTest, ReachesWhatTheKernelReachesAsOtherUsersInSharedFolders) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "folders of other users, a mount with nosymfollow and walking as the user "
                    "nobody need root";
  }
  for (const auto& [way, refusal] : kOpenat2Ways) {
    SCOPED_TRACE(way);
    const Scratch scratch;
    // The child's root directory: the trees, below a folder of root's and a shared one, and
    // /proc.
    ASSERT_EQ(chmod(scratch.directory_.c_str(), 0755), 0);
    for (const char* directory : {"up", "up/trees", "proc"}) {
      ASSERT_EQ(mkdir(scratch.Path(directory).c_str(), 0755), 0) << directory;
    }
    ASSERT_EQ(chmod(scratch.Path("up/trees").c_str(), 01777), 0);
    const Users users{NobodyUid(), NogroupGid()};
    const std::vector<Walker> walkers = {kRootWalker, {"nobody", users.nobody, users.nogroup}};
    const int status = InChild([&, refusal = refusal] {
      return WalkSharedTrees(scratch.directory_, Seed(), users, walkers, refusal);
    });
    if (status == kCannot) {
      GTEST_SKIP() << "no mount namespace or root directory of its own, no switch to the user "
                      "nobody, or no seccomp filter, here";
    }
    ASSERT_EQ(status, 0);
    const std::string failures = scratch.Get("failures");
    EXPECT_TRUE(failures.empty()) << failures;
    const std::string counts = scratch.Get("tallies");
    std::vector<Tally> tallies(walkers.size());
    ASSERT_EQ(counts.size(), tallies.size() * sizeof(Tally));
    std::memcpy(tallies.data(), counts.data(), counts.size());
    for (std::size_t w = 0; w < walkers.size(); ++w) {
      SCOPED_TRACE(walkers[w].name);
      const Tally& tally = tallies[w];
      EXPECT_GT(tally.walked, kSharedTrees * 10);
      EXPECT_GT(tally.found, tally.walked / 5);
      EXPECT_GT(tally.foundThroughALink, tally.walked / 100);
      EXPECT_GT(tally.foundByALongName, tally.walked / 100);
      EXPECT_GT(tally.madeThroughALink, tally.walked / 1000);
      EXPECT_GT(tally.refusedMagicLink, tally.walked / 50);
      EXPECT_GT(tally.refusedOnNoSymFollow, tally.walked / 50);
      EXPECT_GT(tally.refusedStrangersLink, tally.walked / 50);
    }
  }
}

using Texts = std::vector<std::string>;

// The links users make to keep their date elsewhere, in a real directory: each is read through
// and a typed date is saved into the file behind them, the links left as they are.
TEST(PathWalkTest, TheLinksUsersMakeLeadToTheirFile) {
  struct Shape {
    const char* name;
    // (link, target) in the working directory "work" of a scratch directory that also holds
    // "srv/dates/Bio.ini"; "@" in a target stands for the scratch directory's path.
    std::vector<std::pair<std::string, std::string>> links;
    const char* file;  // the file that holds the date, relative to the scratch directory
  };
  const Shape kShapes[] = {
      {"ADirectoryLinkWithATrailingSlash",
       {{"dates", "@/srv/dates/"}, {"Bio.ini", "dates/Bio.ini"}},
       "srv/dates/Bio.ini"},
      {"ThroughDot", {{"here", "."}, {"Bio.ini", "here/stored.ini"}}, "work/stored.ini"},
      {"ThroughDotDot", {{"Bio.ini", "../srv/./dates/../dates/Bio.ini"}}, "srv/dates/Bio.ini"},
      {"ARelativeDirectoryLinkWithATrailingSlash",
       {{"dates", "../srv/dates/"}, {"Bio.ini", "dates//Bio.ini"}},
       "srv/dates/Bio.ini"},
      {"AChainOfDirectoryLinks",
       {{"srv", "@/srv/"}, {"d", "srv/dates"}, {"Bio.ini", "d/./Bio.ini"}},
       "srv/dates/Bio.ini"},
  };
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const Scratch scratch;
    for (const char* directory : {"work", "srv", "srv/dates"}) {
      ASSERT_EQ(mkdir(scratch.Path(directory).c_str(), 0755), 0);
    }
    scratch.Put(shape.file, "24.03.1975\r\n");
    for (auto [link, target] : shape.links) {
      if (target.starts_with('@')) {
        target.replace(0, 1, scratch.directory_);
      }
      ASSERT_EQ(symlink(target.c_str(), scratch.Path(("work/" + link).c_str()).c_str()), 0);
    }
    BirthDateStore store(scratch.Path("work"));
    EXPECT_EQ(store.Load(), Texts{"24.03.1975"});
    store.Loaded("24.03.1975");
    store.Change("01.02.1980");
    EXPECT_TRUE(store.SaveAccepted());
    EXPECT_EQ(scratch.Get(shape.file), "01.02.1980\r\n");
    EXPECT_TRUE(store.Save());
    for (const auto& [link, target] : shape.links) {
      struct stat status {};
      EXPECT_EQ(lstat(scratch.Path(("work/" + link).c_str()).c_str(), &status), 0);
      EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
    }
  }
}

}  // namespace
}  // namespace bio
