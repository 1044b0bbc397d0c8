// The walk that follows a name as the kernel's open() does, checked against the kernel itself:
// random trees of directories, files and links (relative and absolute, with and without
// trailing slashes, through "." and "..", dangling, looping), every name in each tree walked by
// both. BIO_PATH_WALK_SEED chooses another seed than the fixed one; a failure names the seed and
// the tree. Then the shapes of links users make, through the store, on a real directory.
#include "birth_date/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "birth_date/birth_date_store.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

constexpr int kTrees = 2000;

unsigned Seed() {
  const char* chosen = std::getenv("BIO_PATH_WALK_SEED");
  return chosen != nullptr ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 20261214u;
}

// A tree below `root`, its entries named from a small pool so that links meet them often; names
// no other directory on the way up holds, so a walk that climbs out of the tree finds nothing
// there in either resolution.
class RandomTree {
 public:
  RandomTree(std::mt19937& random, std::string root) : random_(random), root_(std::move(root)) {
    directories_.push_back("");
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
        EXPECT_EQ(mkdir(Full(path).c_str(), 0755), 0) << path;
        directories_.push_back(path);
      } else if (kind < 4) {
        PutFile(Full(path), path);
      } else {
        const std::string target = Target();
        EXPECT_EQ(symlink(target.c_str(), Full(path).c_str()), 0) << path << " -> " << target;
        description_ += path + " -> " + target + "\n";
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
  // The tree's links, for a failure's message.
  const std::string& Description() const { return description_; }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string Full(const std::string& path) const { return root_ + "/" + path; }
  std::string Name() {
    static const char* const kPool[] = {"Wa", "Wb", "Wc", "Wd", "We", "Wf"};
    return kPool[Pick(0, 5)];
  }
  // A link target: a path of pool names, ".", ".." and a missing name, from the tree's root
  // when absolute, now and then with doubled or trailing slashes, or just "/", "." or "..".
  std::string Target() {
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
    const int components = Pick(1, 4);
    for (int i = 0; i < components; ++i) {
      if (i > 0) {
        target += Pick(0, 9) == 0 ? "//" : "/";
      }
      const int kind = Pick(0, 9);
      target += kind == 0 ? "." : kind == 1 ? ".." : kind == 2 ? "Wmissing" : Name();
    }
    if (Pick(0, 3) == 0) {
      target += "/";
    }
    return target;
  }

  std::mt19937& random_;
  std::string root_;
  std::vector<std::string> directories_;
  std::vector<std::string> names_;
  std::string description_;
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

Reached ByTheKernelsStat(int root, const std::string& name) {
  struct stat status {};
  if (fstatat(root, name.c_str(), &status, 0) != 0) {
    return {};
  }
  return {true, status.st_dev, status.st_ino};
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

Reached ByTheWalk(int root, const std::string& name) {
  const Walked walked = WalkPath(root, name);
  if (walked.outcome != Walked::Outcome::kFound) {
    return {};
  }
  return {true, walked.status.st_dev, walked.status.st_ino};
}

// Where open() with O_CREAT makes a file for a name that reaches none: that file's inode, and
// the path /proc gives it, to remove it again; nothing where it makes none.
struct Made {
  Reached file;
  std::string path;
};

Made MadeByTheKernelsOpen(int root, const std::string& name) {
  const int fd = openat(root, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    return {};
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
  if (walked.outcome != Walked::Outcome::kAbsent ||
      fstatat(walked.parent, walked.base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return {};
  }
  return {true, status.st_dev, status.st_ino};
}

TEST(PathWalkTest, ReachesWhatTheKernelReachesInRandomTrees) {
  const unsigned seed = Seed();
  std::mt19937 random(seed);
  const Scratch scratch;
  // Two levels above the trees, so that ".." rarely climbs out of the scratch directory.
  const std::string above = scratch.Path("up");
  ASSERT_EQ(mkdir(above.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((above + "/trees").c_str(), 0755), 0);
  int walked = 0;
  int found = 0;
  int foundThroughALink = 0;
  int madeThroughALink = 0;
  for (int tree = 0; tree < kTrees; ++tree) {
    const std::string root = above + "/trees/" + std::to_string(tree);
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    RandomTree made(random, root);
    const Descriptor held(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(held.valid());
    for (const std::string& name : made.Names()) {
      const Reached kernel = ByTheKernelsStat(held.get(), name);
      ASSERT_EQ(ByTheKernelsOpen(held.get(), name), kernel) << name;
      ASSERT_EQ(ByTheWalk(held.get(), name), kernel)
          << "seed " << seed << ", tree " << tree << ", walking \"" << name << "\" (the kernel "
          << (kernel.found ? "reaches an inode" : "reaches none") << ") in:\n"
          << made.Description();
      ++walked;
      struct stat status {};
      const bool link = lstat((root + "/" + name).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
      if (kernel.found) {
        ++found;
        foundThroughALink += link;
        continue;
      }
      // A name that reaches nothing: where a save would make the file. The walk goes first,
      // before the kernel's file is there; that file is removed again at once.
      const Walked walk = WalkPath(held.get(), name);
      const Made byTheKernel = MadeByTheKernelsOpen(held.get(), name);
      const Reached byTheWalk = WhereTheWalkMakes(walk);
      if (byTheKernel.file.found) {
        ASSERT_EQ(unlink(byTheKernel.path.c_str()), 0) << byTheKernel.path;
      }
      ASSERT_EQ(byTheWalk, byTheKernel.file)
          << "seed " << seed << ", tree " << tree << ", making \"" << name << "\" (the kernel "
          << (byTheKernel.file.found ? "makes " + byTheKernel.path : std::string("makes none"))
          << ") in:\n"
          << made.Description();
      madeThroughALink += byTheKernel.file.found && link;
    }
  }
  // The trees are worth their time: both outcomes, many names reached through links, and new
  // files made behind links.
  EXPECT_GT(found, walked / 5);
  EXPECT_LT(found, walked * 4 / 5);
  EXPECT_GT(foundThroughALink, walked / 20);
  EXPECT_GT(madeThroughALink, walked / 100);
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
