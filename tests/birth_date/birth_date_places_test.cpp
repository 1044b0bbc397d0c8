// The birth-date file in the places users start the program from, made for real: a shared
// sticky directory where another user planted a link or keeps a file, links chained to the
// kernel's limit, a working directory deeper than PATH_MAX, a directory that takes no new file (a
// read-only mount with a writable file mounted on the name; a directory of root's, as the user
// nobody), a write-protected file, files whose hard links, owner, group and attributes a save
// keeps, a link to a name as long as the system takes, and links the system will not follow
// (on a nosymfollow mount, the magic links of /proc), also where openat2 is refused. Root
// can write anywhere, so the tests of permissions run a child process as nobody, and those of
// mounts a child with mounts of its own; they need root, and skip without it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "birth_date/birth_date_store.h"
#include "birth_date/path_walk.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

using Kind = StoredBirthDate::Kind;
using Texts = std::vector<std::string>;

const std::string kStored = "24.03.1975\r\n";
const std::string kTyped = "01.02.1980";
const std::string kSaved = kTyped + "\r\n";

// A child's exit status when it could not become nobody or have mounts of its own.
constexpr int kCannot = 77;

struct stat Status(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX] = {};
  const ssize_t count = readlink(path.c_str(), target, sizeof target - 1);
  return count < 0 ? "<no link>" : std::string(target, static_cast<std::size_t>(count));
}

// The directory the program is started in ("shared"), the user's file elsewhere
// ("home/victim"), and `Bio.ini` in the shared directory as `plant` makes it.
struct LinkCase {
  const char* name;
  mode_t sharedMode;
  bool sharedOwnedByNobody;
  // Makes the links in `shared`; chowns what another user owns.
  std::function<void(const Scratch&)> plant;
  bool followed;
};

void Link(const Scratch& scratch, const char* target, const char* name, bool nobodys) {
  ASSERT_EQ(symlink(target, scratch.Path(name).c_str()), 0) << name;
  if (nobodys) {
    ASSERT_EQ(lchown(scratch.Path(name).c_str(), NobodyUid(), NogroupGid()), 0) << name;
  }
}

// A link that another user placed in a sticky directory that everyone may write is never
// followed, at any place of a chain: nothing is read through it, no save writes through it or
// replaces it. The kernel's own setting (fs.protected_symlinks) is left as it is: the program
// follows each link itself and opens the last name without following one, so that setting never
// acts on its calls, and the refusal shown here is the program's. Links of the user's own, or of
// the directory's owner, and links in directories that are not both sticky and world-writable are
// followed, and the file they name is written.
TEST(BirthDatePlacesTest, ALinkAnotherUserPlantedInASharedDirectoryIsNeverFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving a link to the user nobody (chown -h) needs root";
  }
  const LinkCase kCases[] = {
      {"AnotherUsersLink", 01777, false,
       [](const Scratch& s) { Link(s, s.Path("home/victim").c_str(), "shared/Bio.ini", true); },
       false},
      {"AnotherUsersLinkInTheMiddleOfAChain", 01777, false,
       [](const Scratch& s) {
         Link(s, "hop", "shared/Bio.ini", false);
         Link(s, s.Path("home/victim").c_str(), "shared/hop", true);
       },
       false},
      {"AnotherUsersLinkToADirectoryOnTheWay", 01777, false,
       [](const Scratch& s) {
         Link(s, "away/victim", "shared/Bio.ini", false);
         Link(s, s.Path("home").c_str(), "shared/away", true);
       },
       false},
      {"TheUsersOwnChain", 01777, false,
       [](const Scratch& s) {
         Link(s, "hop", "shared/Bio.ini", false);
         Link(s, "../home/victim", "shared/hop", false);
       },
       true},
      {"TheDirectoryOwnersLink", 01777, true,
       [](const Scratch& s) { Link(s, s.Path("home/victim").c_str(), "shared/Bio.ini", true); },
       true},
      {"AnotherUsersLinkWithoutTheStickyBit", 0777, false,
       [](const Scratch& s) { Link(s, s.Path("home/victim").c_str(), "shared/Bio.ini", true); },
       true},
      {"AnotherUsersLinkWhereOnlyTheOwnerWrites", 01755, false,
       [](const Scratch& s) { Link(s, s.Path("home/victim").c_str(), "shared/Bio.ini", true); },
       true},
  };
  for (const LinkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    ASSERT_EQ(mkdir(scratch.Path("home").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(scratch.Path("shared").c_str(), 0700), 0);
    scratch.Put("home/victim", kStored);
    c.plant(scratch);
    ASSERT_EQ(chmod(scratch.Path("shared").c_str(), c.sharedMode), 0);
    if (c.sharedOwnedByNobody) {
      ASSERT_EQ(chown(scratch.Path("shared").c_str(), NobodyUid(), NogroupGid()), 0);
    }
    const struct stat link = Status(scratch.Path("shared/Bio.ini"));
    const std::string target = LinkTarget(scratch.Path("shared/Bio.ini"));

    BirthDateStore store(scratch.Path("shared"));
    EXPECT_EQ(store.Load(), c.followed ? Texts{"24.03.1975"} : Texts{"01.01.1900"});
    EXPECT_EQ(store.Found(), c.followed ? Kind::kRead : Kind::kUnsafeLink);
    store.Loaded(c.followed ? "24.03.1975" : "01.01.1900");
    store.Change(kTyped);
    EXPECT_EQ(store.SaveAccepted(), c.followed);
    EXPECT_EQ(store.Save(), c.followed);

    EXPECT_EQ(scratch.Get("home/victim"), c.followed ? kSaved : kStored);
    const struct stat after = Status(scratch.Path("shared/Bio.ini"));
    EXPECT_TRUE(S_ISLNK(after.st_mode));
    EXPECT_EQ(after.st_ino, link.st_ino);
    EXPECT_EQ(after.st_uid, link.st_uid);
    EXPECT_EQ(LinkTarget(scratch.Path("shared/Bio.ini")), target);
    EXPECT_EQ(Scratch::NamesIn(scratch.Path("home")), "victim");
  }
}

// A chain of as many links as the kernel follows leads to the file; one more, and the name
// counts as no file: it is neither read nor replaced.
TEST(BirthDatePlacesTest, AChainOfLinksIsFollowedAsFarAsTheKernelWould) {
  for (const int links : {Walked::kMaxLinks, Walked::kMaxLinks + 1}) {
    SCOPED_TRACE(links);
    const Scratch scratch;
    scratch.Put("file", kStored);
    for (int i = 1; i <= links; ++i) {
      const std::string name = i == 1 ? "Bio.ini" : "link" + std::to_string(i);
      const std::string next = i == links ? "file" : "link" + std::to_string(i + 1);
      ASSERT_EQ(symlink(next.c_str(), scratch.Path(name.c_str()).c_str()), 0);
    }
    const bool followed = links <= Walked::kMaxLinks;
    BirthDateStore store(scratch.directory_);
    EXPECT_EQ(store.Load(), followed ? Texts{"24.03.1975"} : Texts{"01.01.1900"});
    EXPECT_EQ(store.Found(), followed ? Kind::kRead : Kind::kNotAFile);
    store.Loaded(store.Load().back());
    store.Change(kTyped);
    EXPECT_EQ(store.Save(), followed);
    EXPECT_EQ(scratch.Get("file"), followed ? kSaved : kStored);
    EXPECT_TRUE(S_ISLNK(Status(scratch.Path("Bio.ini")).st_mode));
  }
}

// The entries of the directory open as `directory`, sorted, without "." and "..".
std::vector<std::string> EntriesAt(int directory) {
  std::vector<std::string> names;
  DIR* entries = fdopendir(dup(directory));
  while (const dirent* entry = entries != nullptr ? readdir(entries) : nullptr) {
    if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") {
      names.emplace_back(entry->d_name);
    }
  }
  if (entries != nullptr) {
    closedir(entries);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the directory `name` in `parent` with everything in it, one step at a time.
void RemoveTree(int parent, const std::string& name) {
  const int directory = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  ASSERT_GE(directory, 0);
  for (const std::string& entry : EntriesAt(directory)) {
    struct stat status {};
    ASSERT_EQ(fstatat(directory, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
    if (S_ISDIR(status.st_mode)) {
      RemoveTree(directory, entry);
    } else {
      ASSERT_EQ(unlinkat(directory, entry.c_str(), 0), 0);
    }
  }
  close(directory);
  ASSERT_EQ(unlinkat(parent, name.c_str(), AT_REMOVEDIR), 0);
}

// A working directory whose path is longer than PATH_MAX, reached as a user would, one relative
// step at a time: the file is read and saved there like anywhere else.
TEST(BirthDatePlacesTest, AWorkingDirectoryDeeperThanPathMax) {
  const Scratch scratch;
  const std::string step(200, 'd');
  const int levels = PATH_MAX / static_cast<int>(step.size() + 1) + 2;
  ASSERT_GT(scratch.directory_.size() + levels * (step.size() + 1), std::size_t{PATH_MAX});
  const int started = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(started, 0);
  ASSERT_EQ(chdir(scratch.directory_.c_str()), 0);
  for (int level = 0; level < levels; ++level) {
    ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  {
    std::ofstream file("Bio.ini", std::ios::binary);
    file << kStored;
  }
  BirthDateStore store;
  EXPECT_EQ(store.Load(), Texts{"24.03.1975"});
  store.Loaded("24.03.1975");
  store.Change(kTyped);
  EXPECT_TRUE(store.SaveAccepted());
  EXPECT_TRUE(store.Save());
  std::ifstream file("Bio.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), kSaved);
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(EntriesAt(here), std::vector<std::string>{"Bio.ini"});
  close(here);

  ASSERT_EQ(fchdir(started), 0);
  close(started);
  const int top = open(scratch.directory_.c_str(), O_RDONLY | O_DIRECTORY);
  RemoveTree(top, step);
  close(top);
}

// The store's whole run in a child: start, the date typed (when `typed`), the accepted date's
// save and the exit's. In the places run here the accepted date's save fails: only the exit,
// which tells the user of a failure, writes in place. The child's status: 0 when that save
// failed and the exit's said `saves`, else the step that did not (1 the load, 2 the accepted
// date's save, 3 the exit's), or kCannot.
int RunInChild(const std::string& directory, const std::function<bool()>& prepare, bool typed,
               bool saves) {
  return InChild([&] {
    if (!prepare()) {
      return kCannot;
    }
    BirthDateStore store(directory);
    const Texts texts = store.Load();
    if (texts != Texts{"24.03.1975"}) {
      return 1;
    }
    store.Loaded(texts.back());
    if (typed) {
      store.Change(kTyped);
      if (store.SaveAccepted()) {
        return 2;
      }
    }
    return store.Save() == saves ? 0 : 3;
  });
}

// In a child: the directory "place" mounted read-only on itself, seen by the child alone.
bool ReadOnlyPlace(const Scratch& s) {
  return UnshareMounts() && Bind(s.Path("place"), s.Path("place"), MS_RDONLY);
}

struct UnwritableCase {
  const char* name;
  // In the child, before the run; false when it cannot be done here.
  std::function<bool(const Scratch&)> prepare;
  bool typed;
  bool saves;
  const char* fileName;  // where the file's bytes end up, relative to the scratch directory
  std::string after;
};

// Where no file can be made beside Bio.ini, or none renamed over it (a file is mounted on the
// name), but Bio.ini itself can be written, the exit writes the date into it in place. Where
// nothing can be written, a run that changes nothing ends quietly, since the file holds the date
// already; a changed date fails and the file stays.
TEST(BirthDatePlacesTest, ADirectoryThatTakesNoNewFile) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "read-only mounts in a namespace of their own, and switching to the user "
                    "nobody, need root";
  }
  const UnwritableCase kCases[] = {
      {"ReadOnlyMountWithAWritableFileOnTheName",
       [](const Scratch& s) {
         return ReadOnlyPlace(s) && Bind(s.Path("writable"), s.Path("place/Bio.ini"));
       },
       true, true, "writable", kSaved},
      // The directory would take a new file, but a rename over a mount point fails.
      {"AWritableFileMountedOnTheName",
       [](const Scratch& s) {
         return UnshareMounts() && Bind(s.Path("writable"), s.Path("place/Bio.ini"));
       },
       true, true, "writable", kSaved},
      {"ReadOnlyMountUnchanged", ReadOnlyPlace, false, true, "place/Bio.ini", kStored},
      {"ReadOnlyMountChanged", ReadOnlyPlace, true, false, "place/Bio.ini", kStored},
      {"AsNobodyInADirectoryOfRoots",
       [](const Scratch& s) {
         return chown(s.Path("place/Bio.ini").c_str(), NobodyUid(), NogroupGid()) == 0 &&
                BecomeNobody();
       },
       true, true, "place/Bio.ini", kSaved},
      // The directory takes nobody's temporary file, but will not let it replace root's file.
      {"AsNobodyInAStickyDirectoryOverRootsWritableFile",
       [](const Scratch& s) {
         return chmod(s.Path("place").c_str(), 01777) == 0 &&
                chmod(s.Path("place/Bio.ini").c_str(), 0666) == 0 && BecomeNobody();
       },
       true, true, "place/Bio.ini", kSaved},
  };
  for (const UnwritableCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    ASSERT_EQ(chmod(scratch.directory_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(scratch.Path("place").c_str(), 0755), 0);
    scratch.Put("place/Bio.ini", kStored);
    scratch.Put("writable", kStored);
    NobodyUid();  // looked up here, before the child starts
    NogroupGid();
    const ino_t before = Status(scratch.Path(c.fileName)).st_ino;
    const int status = RunInChild(
        scratch.Path("place"), [&] { return c.prepare(scratch); }, c.typed, c.saves);
    if (status == kCannot) {
      GTEST_SKIP() << "no mount namespace of its own, or no switch to the user nobody, here";
    }
    EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save, 3: the exit's save";
    EXPECT_EQ(scratch.Get(c.fileName), c.after);
    EXPECT_EQ(Status(scratch.Path(c.fileName)).st_ino, before);
    EXPECT_EQ(Scratch::NamesIn(scratch.Path("place")), "Bio.ini");
  }
}

// A file the user made read-only (mode 444) in a directory the user may write is not replaced:
// a changed date's saves fail and the file stays as it is. A run that changes nothing ends
// quietly, as the file holds the date already.
TEST(BirthDatePlacesTest, AWriteProtectedFileIsNotReplaced) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "switching to the user nobody needs root";
  }
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "a date typed" : "unchanged");
    const Scratch scratch;
    ASSERT_EQ(chmod(scratch.directory_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(scratch.Path("place").c_str(), 0755), 0);
    scratch.Put("place/Bio.ini", kStored);
    for (const char* name : {"place", "place/Bio.ini"}) {
      ASSERT_EQ(chown(scratch.Path(name).c_str(), NobodyUid(), NogroupGid()), 0);
    }
    ASSERT_EQ(chmod(scratch.Path("place/Bio.ini").c_str(), 0444), 0);
    const struct stat before = Status(scratch.Path("place/Bio.ini"));
    const int status = RunInChild(scratch.Path("place"), BecomeNobody, typed, !typed);
    ASSERT_NE(status, kCannot) << "no switch to the user nobody here";
    EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save, 3: the exit's save";
    const struct stat after = Status(scratch.Path("place/Bio.ini"));
    EXPECT_EQ(scratch.Get("place/Bio.ini"), kStored);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(Scratch::NamesIn(scratch.Path("place")), "Bio.ini");
  }
}

// A user that exists nowhere but in these tests' files.
constexpr unsigned kThirdUser = 4242;

// In a sticky directory that others than its owner may write (like /tmp), a file of a third
// user's is read but never written, however its mode allows it and whatever the system's
// fs.protected_regular says: the saves fail and the file keeps its bytes, inode and owner.
// Without the sticky bit, the same file is written in place, its owner kept.
TEST(BirthDatePlacesTest, AnotherUsersFileInASharedDirectoryIsNeverWritten) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "files of other users, and switching to the user nobody, need root";
  }
  struct Case {
    const char* name;
    mode_t placeMode;
    bool written;
  };
  const Case kCases[] = {
      {"EveryoneWritesTheStickyDirectory", 01777, false},
      {"TheGroupWritesTheStickyDirectory", 01770, false},
      {"NoStickyBit", 0777, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    ASSERT_EQ(chmod(scratch.directory_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(scratch.Path("place").c_str(), 0755), 0);
    ASSERT_EQ(chown(scratch.Path("place").c_str(), 0, NogroupGid()), 0);
    ASSERT_EQ(chmod(scratch.Path("place").c_str(), c.placeMode), 0);
    scratch.Put("place/Bio.ini", kStored);
    ASSERT_EQ(chown(scratch.Path("place/Bio.ini").c_str(), kThirdUser, kThirdUser), 0);
    ASSERT_EQ(chmod(scratch.Path("place/Bio.ini").c_str(), 0666), 0);
    const struct stat before = Status(scratch.Path("place/Bio.ini"));
    const int status = RunInChild(scratch.Path("place"), BecomeNobody, true, c.written);
    ASSERT_NE(status, kCannot) << "no switch to the user nobody here";
    EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save, 3: the exit's save";
    const struct stat after = Status(scratch.Path("place/Bio.ini"));
    EXPECT_EQ(scratch.Get("place/Bio.ini"), c.written ? kSaved : kStored);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kThirdUser);
    EXPECT_EQ(Scratch::NamesIn(scratch.Path("place")), "Bio.ini");
  }
}

// An access ACL, as setfacl writes it: the user, one more user (nobody, read), the group, the
// mask and others.
std::string AccessAcl() {
  std::string acl;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      acl += static_cast<char>(value >> (8 * i) & 0xFF);
    }
  };
  put(2, 4);  // the format's version
  const std::uint32_t kEntries[][3] = {
      {0x01, 6, ~0u}, {0x02, 4, NobodyUid()}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
  for (const auto& [tag, permissions, id] : kEntries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return acl;
}

std::string Attribute(const std::string& path, const char* name) {
  const ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
  std::string value(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  const ssize_t count = size > 0 ? getxattr(path.c_str(), name, value.data(), value.size()) : 0;
  value.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
  return value;
}

// What a new file renamed over Bio.ini would lose, a save keeps: the exit writes the file in
// place, so its second hard link shares the date, and its owner and group stay; the silent
// early save leaves such a file alone. A file whose ACL and other extended attributes a new
// file takes is replaced at once, its mode and attributes kept.
TEST(BirthDatePlacesTest, ASaveKeepsWhatTheUserSetUp) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another owner needs root";
  }
  struct Case {
    const char* name;
    std::function<int(const std::string& file)> setUp;  // 0, or errno
    const char* attribute;                              // kept by the save, where there is one
    bool inPlace;
  };
  const std::string acl = AccessAcl();
  const Case kCases[] = {
      {"ASecondHardLink",
       [](const std::string& file) {
         return link(file.c_str(), (file + ".backup").c_str()) == 0 ? 0 : errno;
       },
       nullptr, true},
      {"AnotherOwner",
       [](const std::string& file) {
         return chown(file.c_str(), NobodyUid(), NogroupGid()) == 0 ? 0 : errno;
       },
       nullptr, true},
      {"AnotherGroup",
       [](const std::string& file) {
         return chown(file.c_str(), 0, NogroupGid()) == 0 ? 0 : errno;
       },
       nullptr, true},
      {"AnACL",
       [&](const std::string& file) {
         return setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0
                    ? 0
                    : errno;
       },
       "system.posix_acl_access", false},
      {"AnExtendedAttribute",
       [](const std::string& file) {
         return setxattr(file.c_str(), "user.origin", "Kalender", 8, 0) == 0 ? 0 : errno;
       },
       "user.origin", false},
      {"NothingToLose",
       [](const std::string& file) { return chmod(file.c_str(), 0640) ? errno : 0; }, nullptr,
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    scratch.Put("Bio.ini", kStored);
    const std::string file = scratch.Path("Bio.ini");
    if (const int error = c.setUp(file); error != 0) {
      ADD_FAILURE() << "cannot set it up here: " << strerror(error);
      continue;
    }
    const struct stat before = Status(file);
    const std::string attribute = c.attribute ? Attribute(file, c.attribute) : "";
    BirthDateStore store(scratch.directory_);
    store.Loaded(store.Load().back());
    store.Change(kTyped);
    EXPECT_EQ(store.SaveAccepted(), !c.inPlace);
    EXPECT_EQ(scratch.Get("Bio.ini"), c.inPlace ? kStored : kSaved);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(scratch.Get("Bio.ini"), kSaved);
    const struct stat after = Status(file);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.attribute) {
      EXPECT_FALSE(attribute.empty());
      EXPECT_EQ(Attribute(file, c.attribute), attribute);
    }
    if (before.st_nlink > 1) {
      EXPECT_EQ(scratch.Get("Bio.ini.backup"), kSaved);
    }
  }
}

// A typed date that was accepted outlives a kill, whatever extended attributes the file
// carries: a tag of the user's, as browsers and file managers set them, and, where the process
// may set them, a security label and an attribute of the system's. The new file takes them,
// value for value. A row whose attribute cannot be set here (by the user, or on this file
// system) is left out, and named in the test's properties; with none left, the test skips.
TEST(BirthDatePlacesTest, AnAcceptedDateOutlivesAKillWhateverAttributesTheFileCarries) {
  const std::pair<const char*, std::string> kAttributes[] = {
      {"user.xdg.origin.url", "https://example.org/Geburtstage/Bio.ini"},
      {"user.bio.note", std::string(2000, 'n')},
      {"security.selinux", std::string("unconfined_u:object_r:user_home_t:s0") + '\0'},
      {"trusted.bio", "root's"},
  };
  std::string skipped;
  int checked = 0;
  for (const auto& [name, value] : kAttributes) {
    SCOPED_TRACE(name);
    const Scratch scratch;
    scratch.Put("Bio.ini", kStored);
    const std::string file = scratch.Path("Bio.ini");
    if (setxattr(file.c_str(), name, value.data(), value.size(), 0) != 0) {
      skipped += std::string(skipped.empty() ? "" : ", ") + name + " (" + strerror(errno) + ")";
      continue;
    }
    ++checked;
    const ino_t before = Status(file).st_ino;
    InChild([&] {
      BirthDateStore store(scratch.directory_);
      store.Loaded(store.Load().back());
      store.Change(kTyped);
      store.SaveAccepted();
      return raise(SIGKILL);
    });
    EXPECT_EQ(scratch.Get("Bio.ini"), kSaved);
    EXPECT_NE(Status(file).st_ino, before);
    EXPECT_EQ(Attribute(file, name), value);
    EXPECT_EQ(scratch.Names(), "Bio.ini");
  }
  if (!skipped.empty()) {
    RecordProperty("not settable here", skipped);
  }
  if (checked == 0) {
    GTEST_SKIP() << "no attribute settable here: " << skipped;
  }
}

// An attribute the user may not set on a new file (one of the security namespace, which only
// root or a security module may write) keeps the file from being replaced: the silent early save
// fails, and the exit writes the date in place, the attribute kept.
TEST(BirthDatePlacesTest, AnAttributeTheUserMayNotSetMakesTheExitWriteInPlace) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "an attribute the user may not set is set by root, and switching to the user "
                    "nobody needs root";
  }
  const Scratch scratch;
  ASSERT_EQ(chmod(scratch.directory_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(scratch.Path("place").c_str(), 0755), 0);
  scratch.Put("place/Bio.ini", kStored);
  const std::string file = scratch.Path("place/Bio.ini");
  for (const char* name : {"place", "place/Bio.ini"}) {
    ASSERT_EQ(chown(scratch.Path(name).c_str(), NobodyUid(), NogroupGid()), 0);
  }
  if (setxattr(file.c_str(), "security.bio", "label", 5, 0) != 0) {
    GTEST_SKIP() << "no security attributes here: " << strerror(errno);
  }
  const ino_t before = Status(file).st_ino;
  const int status = RunInChild(scratch.Path("place"), BecomeNobody, true, true);
  ASSERT_NE(status, kCannot) << "no switch to the user nobody here";
  EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save, 3: the exit's save";
  EXPECT_EQ(scratch.Get("place/Bio.ini"), kSaved);
  EXPECT_EQ(Status(file).st_ino, before);
  EXPECT_EQ(Attribute(file, "security.bio"), "label");
  EXPECT_EQ(Scratch::NamesIn(scratch.Path("place")), "Bio.ini");
}

// A link to a name as long as the system takes (NAME_MAX), or nearly: the date is read through
// it and saved into the file behind it, and the save leaves nothing else beside it.
TEST(BirthDatePlacesTest, ALinkToALongNameIsReadAndSaved) {
  for (const std::size_t length : {std::size_t{250}, std::size_t{NAME_MAX}}) {
    SCOPED_TRACE(length);
    const Scratch scratch;
    const std::string name = "geburtsdatum-" + std::string(length - 13, 'x');
    scratch.Put(name.c_str(), kStored);
    ASSERT_EQ(symlink(name.c_str(), scratch.Path("Bio.ini").c_str()), 0);
    BirthDateStore store(scratch.directory_);
    EXPECT_EQ(store.Load(), Texts{"24.03.1975"});
    store.Loaded("24.03.1975");
    store.Change(kTyped);
    EXPECT_TRUE(store.SaveAccepted());
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(scratch.Get(name.c_str()), kSaved);
    EXPECT_TRUE(S_ISLNK(Status(scratch.Path("Bio.ini")).st_mode));
    EXPECT_EQ(scratch.Names(), "Bio.ini, " + name);
  }
}

// Links the system itself will not follow are not followed either: any link on a mount with
// nosymfollow, and the magic links of /proc, whose text names no path (a file deleted while
// open, a pipe) or names one only by chance. Nothing is read through them, every save fails,
// and nothing is made anywhere. The same holds where openat2 is refused, in whatever way: on a
// kernel without it, and in a sandbox whose filter answers it with EPERM or EACCES.
TEST(BirthDatePlacesTest, ALinkTheSystemWillNotFollowIsNeverFollowed) {
  struct Case {
    const char* name;
    // In the child, in the directory "place"; false when it cannot be done here.
    std::function<bool(const Scratch&)> prepare;
  };
  const auto linkTo = [](const Scratch& s, const std::string& target) {
    return symlink(target.c_str(), s.Path("place/Bio.ini").c_str()) == 0;
  };
  const Case kCases[] = {
      {"OnANosymfollowMount",
       [&](const Scratch& s) {
         return linkTo(s, "dates.ini") && UnshareMounts() &&
                Bind(s.Path("place"), s.Path("place"), MS_NOSYMFOLLOW);
       }},
      {"ToAFileDeletedWhileOpen",
       [&](const Scratch& s) {
         const int fd = open(s.Path("deleted.ini").c_str(), O_RDWR | O_CREAT, 0644);
         return fd >= 0 && write(fd, kStored.data(), kStored.size()) > 0 &&
                unlink(s.Path("deleted.ini").c_str()) == 0 &&
                linkTo(s, "/proc/self/fd/" + std::to_string(fd));
       }},
      {"ToAPipe",
       [&](const Scratch& s) {
         int ends[2];
         return pipe(ends) == 0 && linkTo(s, "/proc/self/fd/" + std::to_string(ends[0]));
       }},
      {"ToTheWorkingDirectory",
       [&](const Scratch& s) {
         return chdir(s.Path("place").c_str()) == 0 && linkTo(s, "/proc/self/cwd/dates.ini");
       }},
  };
  const std::pair<const char*, int> kOpenat2[] = {{"", 0},
                                                  {", openat2 answering ENOSYS", ENOSYS},
                                                  {", openat2 answering EPERM", EPERM},
                                                  {", openat2 answering EACCES", EACCES}};
  std::string cannot;
  for (const Case& c : kCases) {
    for (const auto& [way, refusal] : kOpenat2) {
      SCOPED_TRACE(std::string(c.name) + way);
      const Scratch scratch;
      ASSERT_EQ(mkdir(scratch.Path("place").c_str(), 0755), 0);
      scratch.Put("place/dates.ini", kStored);
      const int status = InChild([&] {
        if (!c.prepare(scratch) || (refusal != 0 && !RefuseOpenat2(refusal))) {
          return kCannot;
        }
        BirthDateStore store(scratch.Path("place"));
        const Texts texts = store.Load();
        if (store.Found() != Kind::kUnsafeLink || texts != Texts{"01.01.1900"}) {
          return 1;
        }
        store.Loaded(texts.back());
        store.Change(kTyped);
        if (store.SaveAccepted()) {
          return 2;
        }
        return store.Save() ? 3 : 0;
      });
      if (status == kCannot) {
        cannot += std::string(cannot.empty() ? "" : ", ") + c.name + way;
        continue;
      }
      EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save, 3: the exit's save";
      EXPECT_EQ(scratch.Get("place/dates.ini"), kStored);
      EXPECT_TRUE(S_ISLNK(Status(scratch.Path("place/Bio.ini")).st_mode));
      EXPECT_EQ(Scratch::NamesIn(scratch.Path("place")), "Bio.ini, dates.ini");
      EXPECT_EQ(scratch.Names(), "place");
    }
  }
  if (!cannot.empty()) {
    GTEST_SKIP() << "not here (no mount namespace of its own, or no seccomp filter): " << cannot;
  }
}

// Where openat2 is refused, the file is read and saved all the same: a stored date read, a
// typed one saved at once, and a missing file made.
TEST(BirthDatePlacesTest, TheFileIsKeptWhereOpenat2IsRefused) {
  for (const int refusal : {ENOSYS, EPERM, EACCES}) {
    for (const bool stored : {true, false}) {
      SCOPED_TRACE(std::string(strerror(refusal)) + (stored ? "" : ", no file yet"));
      const Scratch scratch;
      if (stored) {
        scratch.Put("Bio.ini", kStored);
      }
      const int status = InChild([&] {
        if (!RefuseOpenat2(refusal)) {
          return kCannot;
        }
        BirthDateStore store(scratch.directory_);
        const Texts texts = store.Load();
        if (texts != Texts{stored ? "24.03.1975" : "01.01.1900"}) {
          return 1;
        }
        store.Loaded(texts.back());
        store.Change(kTyped);
        return store.SaveAccepted() ? 0 : 2;
      });
      if (status == kCannot) {
        GTEST_SKIP() << "no seccomp filter here";
      }
      EXPECT_EQ(status, 0) << "1: loading, 2: the accepted date's save";
      EXPECT_EQ(scratch.Get("Bio.ini"), kSaved);
      EXPECT_EQ(scratch.Names(), "Bio.ini");
    }
  }
}

}  // namespace
}  // namespace bio
