// Reading the birth-date file's items, and the file itself on a real file system: every kind of
// entry that can bear its name, links, other spellings, the size bound and leftovers of saves.
#include "main_window/birth_date_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "main_window/birth_date_items.h"

namespace bio {
namespace {

using Items = std::vector<std::string>;

// `contents` is a std::string so that a row may hold a NUL byte. `name` becomes the end of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct ItemsCase {
  const char* name;
  std::string contents;
  Items items;
};

class BirthDateItemsTest : public testing::TestWithParam<ItemsCase> {};

TEST_P(BirthDateItemsTest, SplitsAsTheFileIsMeant) {
  EXPECT_EQ(BirthDateItems(GetParam().contents), GetParam().items);
}

// Line ends and commas separate items alike, and empty pieces vanish:
// "\r\n\r\n24.03.1975\r\n\r\n,,\n" gives one item. The byte order mark's literals are split
// because a hex escape takes in every hex digit that follows: "\xBF24" would be read as one
// escape, and so would "\xBFb". "\x00x" needs no split, as x is no hex digit, but it needs the
// explicit length 4, without which the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, BirthDateItemsTest,
    testing::Values(
        ItemsCase{"Empty", "", {}}, ItemsCase{"AsWritten", "24.03.1975\r\n", {"24.03.1975"}},
        ItemsCase{"NoLineEnd", "24.03.1975", {"24.03.1975"}},
        ItemsCase{"LfOnly", "1.2.1970\n", {"1.2.1970"}},
        ItemsCase{"TwoLines", "01.01.1970\r\n02.02.1980\r\n", {"01.01.1970", "02.02.1980"}},
        ItemsCase{"CommaSeparated", "01.01.1970,02.02.1980", {"01.01.1970", "02.02.1980"}},
        ItemsCase{"LoneCarriageReturn", "01.01.1970\r02.02.1980", {"01.01.1970", "02.02.1980"}},
        ItemsCase{"BlanksAround", "  24.03.1975 \t\r\n", {"24.03.1975"}},
        ItemsCase{"BlankInside", "24. 03.1975", {"24. 03.1975"}},
        ItemsCase{"Quoted", "\"24.03.1975\"\r\n", {"24.03.1975"}},
        ItemsCase{"QuotedWithComma", "\"a, b\",c", {"a, b", "c"}},
        ItemsCase{"UnclosedQuote", "\"24.03", {"24.03"}},
        ItemsCase{"EmptyLinesAndItemsSkipped", "\r\n\r\n24.03.1975\r\n\r\n,,\n", {"24.03.1975"}},
        ItemsCase{"OnlyCommas", ",,,,", {}},
        ItemsCase{"ByteOrderMarkDropped",
                  "\xEF\xBB\xBF"
                  "24.03.1975\r\n",
                  {"24.03.1975"}},
        ItemsCase{"ByteOrderMarkOnlyAtTheStart",
                  "a,\xEF\xBB\xBF"
                  "b",
                  {"a",
                   "\xEF\xBB\xBF"
                   "b"}},
        ItemsCase{"BytesPassUnchanged",
                  std::string("\xe4\x00x\xff", 4),
                  {std::string("\xe4\x00x\xff", 4)}}),
    [](const testing::TestParamInfo<ItemsCase>& info) { return info.param.name; });

// A free function, so that the entry makers below, which are given only the directory, can use it
// too. A failed ASSERT leaves just this function: the test is marked as failed but runs on.
void PutFile(const std::string& path, std::string_view contents) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(contents.data(), static_cast<qint64>(contents.size())),
            static_cast<qint64>(contents.size()));
}

class BirthDateFileTest : public testing::Test {
 protected:
  std::string Path(const char* name) const { return directory_ + '/' + name; }
  void Put(const char* name, std::string_view contents) const { PutFile(Path(name), contents); }
  std::string Get(const char* name) const {
    QFile file(QString::fromStdString(Path(name)));
    // "<missing>" keeps a file that cannot be opened apart from an empty one, which gives "".
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
  }
  // The directory's entries, sorted byte by byte and joined for readable failures.
  std::string Names() const {
    // System is needed for sockets, FIFOs and dangling links, which QDir otherwise leaves out.
    QStringList names =
        QDir(temporary_.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    // QDir's default order ignores case, so the names are sorted again to put BIO.INI before
    // bio.INI.
    names.sort();
    return names.join(QStringLiteral(", ")).toStdString();
  }

  // Must stay above directory_: members are initialised in the order of declaration, and
  // directory_ takes its value from this one. Its destructor removes the directory with all it
  // holds.
  QTemporaryDir temporary_;
  std::string directory_ = temporary_.path().toStdString();
};

using Kind = StoredBirthDate::Kind;

// What stands under the file's name, made in the test's directory by `make`.
struct EntryCase {
  const char* name;
  std::function<void(const std::string& directory)> make;
  Kind kind;
  std::string contents;
};

// WithParamInterface rather than TestWithParam, which would bring in testing::Test a second time
// beside the fixture's.
class BirthDateEntryTest : public BirthDateFileTest,
                           public testing::WithParamInterface<EntryCase> {};

// Reading never blocks and never reads more than the bound; what is no regular file is never
// opened, and no save replaces it.
TEST_P(BirthDateEntryTest, IsReadOnlyWhenARegularFileWithinTheBound) {
  GetParam().make(directory_);
  // Taken after `make`, so it holds the entry and a link's target beside it. The comparison after
  // the refused save then also shows that no temporary file stays behind.
  const std::string before = Names();
  const StoredBirthDate stored = ReadBirthDateFile(directory_);
  EXPECT_EQ(stored.kind, GetParam().kind);
  // The name is expected for each kind, kAbsent included, so it can be passed on to
  // WriteBirthDateFile when there was nothing to read.
  EXPECT_EQ(stored.name, "Bio.ini");
  EXPECT_EQ(stored.contents, GetParam().contents);
  if (stored.kind == Kind::kNotAFile) {
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and fail on LinkToNothing.
    const bool existed = lstat(Path("Bio.ini").c_str(), &status) == 0;
    EXPECT_FALSE(WriteBirthDateFile(directory_, "Bio.ini", "24.03.1975"));
    struct stat after {};
    EXPECT_EQ(lstat(Path("Bio.ini").c_str(), &after) == 0, existed);
    EXPECT_EQ(after.st_mode, status.st_mode);
    // A new file renamed over the entry would have another inode, even if its type and mode were
    // the same.
    EXPECT_EQ(after.st_ino, status.st_ino);
    EXPECT_EQ(Names(), before);
  }
}

// Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
// did so would hang.
void MakeFifo(const std::string& directory) {
  ASSERT_EQ(mkfifo((directory + "/Bio.ini").c_str(), 0600), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, BirthDateEntryTest,
    testing::Values(
        EntryCase{"None", [](auto&) {}, Kind::kAbsent, ""},
        EntryCase{
            "RegularFile",
            [](const std::string& directory) { PutFile(directory + "/Bio.ini", "24.03.1975\r\n"); },
            Kind::kRead, "24.03.1975\r\n"},
        EntryCase{"EmptyFile",
                  [](const std::string& directory) { PutFile(directory + "/Bio.ini", ""); },
                  Kind::kRead, ""},
        EntryCase{"AtTheSizeBound",
                  [](const std::string& directory) {
                    // The bound itself is still allowed, and the next case is one byte longer;
                    // together they pin the limit to the byte.
                    PutFile(directory + "/Bio.ini", std::string(kMaxBirthDateFileSize, '7'));
                  },
                  Kind::kRead, std::string(kMaxBirthDateFileSize, '7')},
        EntryCase{"OneByteOverTheBound",
                  [](const std::string& directory) {
                    PutFile(directory + "/Bio.ini", std::string(kMaxBirthDateFileSize + 1, '7'));
                  },
                  Kind::kUnreadable, ""},
        EntryCase{"SparseGigabyte",
                  [](const std::string& directory) {
                    const int fd = open((directory + "/Bio.ini").c_str(), O_WRONLY | O_CREAT, 0600);
                    ASSERT_GE(fd, 0);
                    // Lengthens the empty file to 2^30 = 1073741824 bytes without writing them, so
                    // the case is quick although the size is far over the bound.
                    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
                    close(fd);
                  },
                  Kind::kUnreadable, ""},
        EntryCase{"Directory",
                  [](const std::string& directory) {
                    ASSERT_EQ(mkdir((directory + "/Bio.ini").c_str(), 0700), 0);
                  },
                  Kind::kNotAFile, ""},
        EntryCase{"Fifo", MakeFifo, Kind::kNotAFile, ""},
        EntryCase{"LinkToAFifo",
                  [](const std::string& directory) {
                    ASSERT_EQ(mkfifo((directory + "/pipe").c_str(), 0600), 0);
                    ASSERT_EQ(symlink("pipe", (directory + "/Bio.ini").c_str()), 0);
                  },
                  Kind::kNotAFile, ""},
        EntryCase{"Socket",
                  [](const std::string& directory) {
                    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    const std::string path = directory + "/Bio.ini";
                    // sun_path is a short fixed array. Strictly less leaves room for the closing
                    // NUL, which copy() does not write and the zeroed address supplies.
                    ASSERT_LT(path.size(), sizeof address.sun_path);
                    path.copy(address.sun_path, path.size());
                    // bind makes the socket's entry in the directory, and the entry outlives the
                    // close below.
                    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                    close(fd);
                  },
                  Kind::kNotAFile, ""},
        EntryCase{"LinkToDevZero",
                  [](const std::string& directory) {
                    ASSERT_EQ(symlink("/dev/zero", (directory + "/Bio.ini").c_str()), 0);
                  },
                  Kind::kNotAFile, ""},
        EntryCase{"LinkToNothing",
                  [](const std::string& directory) {
                    // A dangling link is kNotAFile and not kAbsent: the name is taken, so a save
                    // has to refuse instead of replacing the link.
                    ASSERT_EQ(symlink("missing", (directory + "/Bio.ini").c_str()), 0);
                  },
                  Kind::kNotAFile, ""}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// A device node of our own, so that a fault could only ever replace the test's node. Only root
// may make one.
TEST_F(BirthDateFileTest, ALinkToADeviceIsNeverReplaced) {
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  ASSERT_EQ(symlink("null", Path("Bio.ini").c_str()), 0);
  EXPECT_EQ(ReadBirthDateFile(directory_).kind, Kind::kNotAFile);
  EXPECT_FALSE(WriteBirthDateFile(directory_, "Bio.ini", "24.03.1975"));
  struct stat status {};
  // The node is looked at by its own name: a save that followed the link and renamed a file over
  // its target would leave a regular file here.
  ASSERT_EQ(stat(Path("null").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(BirthDateFileTest, ReadsAndWritesTheSpellingFoundAndLeavesOthersAlone) {
  // Needs a file system that tells upper from lower case, or the second Put would overwrite the
  // first. 'B' (0x42) sorts before 'b' (0x62), so BIO.INI is the one chosen.
  Put("BIO.INI", "24.03.1975\r\n");
  Put("bio.INI", "01.01.1970\r\n");
  const StoredBirthDate stored = ReadBirthDateFile(directory_);
  EXPECT_EQ(stored.name, "BIO.INI");  // the first in sorted order
  EXPECT_EQ(stored.contents, "24.03.1975\r\n");
  ASSERT_TRUE(WriteBirthDateFile(directory_, stored.name, "01.02.1980"));
  EXPECT_EQ(Names(), "BIO.INI, bio.INI");
  EXPECT_EQ(Get("BIO.INI"), "01.02.1980\r\n");
  EXPECT_EQ(Get("bio.INI"), "01.01.1970\r\n");
}

// An empty Bio.ini beside a BIO.INI copied from another file system: Bio.ini is the one read
// and written, and BIO.INI keeps the only copy of its date.
TEST_F(BirthDateFileTest, PrefersBio_iniAndNeverDeletesAnotherSpelling) {
  // By sorted order alone BIO.INI would win, since 'I' (0x49) comes before 'i' (0x69). The exact
  // spelling goes first, even when that file is empty.
  Put("Bio.ini", "");
  Put("BIO.INI", "24.03.1975\r\n");
  const StoredBirthDate stored = ReadBirthDateFile(directory_);
  EXPECT_EQ(stored.name, "Bio.ini");
  EXPECT_EQ(stored.contents, "");
  ASSERT_TRUE(WriteBirthDateFile(directory_, stored.name, "01.01.1900"));
  EXPECT_EQ(Get("Bio.ini"), "01.01.1900\r\n");
  EXPECT_EQ(Get("BIO.INI"), "24.03.1975\r\n");
}

TEST_F(BirthDateFileTest, WritesBio_iniWithCrLfByteForByteAndKeepsItsPermissions) {
  // Thirteen bytes: x, two bytes above 0x7F, a NUL, a blank and the eight of 1.1.1900. Without the
  // length the string would end at the NUL.
  const std::string text("x\xe4\xff\0 1.1.1900", 13);
  ASSERT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", text));
  EXPECT_EQ(Names(), "Bio.ini");
  EXPECT_EQ(Get("Bio.ini"), text + "\r\n");

  // Set between the two saves, so that the second has a mode to keep; a new file put in the old
  // one's place would otherwise bring its own.
  ASSERT_EQ(chmod(Path("Bio.ini").c_str(), 0640), 0);
  ASSERT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "24.03.1975"));
  struct stat status {};
  ASSERT_EQ(stat(Path("Bio.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The link stays a link, and the file it names, in another directory, takes the date.
TEST_F(BirthDateFileTest, ALinkToARegularFileUpdatesItsTarget) {
  ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0700), 0);
  Put("elsewhere/dates", "24.03.1975\r\n");
  ASSERT_EQ(symlink("elsewhere/dates", Path("Bio.ini").c_str()), 0);
  EXPECT_EQ(ReadBirthDateFile(directory_).contents, "24.03.1975\r\n");
  ASSERT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "01.02.1980"));
  struct stat status {};
  ASSERT_EQ(lstat(Path("Bio.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Get("elsewhere/dates"), "01.02.1980\r\n");
  // A temporary file left beside the target would show up in this list.
  EXPECT_EQ(QDir(QString::fromStdString(Path("elsewhere"))).entryList(QDir::Files).join(','),
            "dates");
}

// A save killed half-way leaves its temporary file unlocked; the next save removes it, and only
// it: a save still running holds its lock, and other names are not the program's.
TEST_F(BirthDateFileTest, RemovesOnlyTheLeftoversOfSavesThatDied) {
  // Of these five only the first goes: it is unlocked and has six characters after "save-".
  // "Running" has seven, "runnin" has six but is locked below, and the last two names lack
  // "save-".
  Put("Bio.ini.save-Ab3xYz", "24.0");
  Put("Bio.ini.save-Running", "");
  Put("Bio.ini.save-runnin", "");
  Put("Bio.ini.backup", "01.01.1970\r\n");
  Put("Bio.ini.Ab3xYz", "01.01.1970\r\n");
  const int running = open(Path("Bio.ini.save-runnin").c_str(), O_RDONLY);
  ASSERT_GE(running, 0);
  // A flock belongs to the open file description, not to the process, so it also holds against a
  // second open of the file within this test. It has to be held until the save returns.
  ASSERT_EQ(flock(running, LOCK_EX), 0);

  ASSERT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "24.03.1975"));
  close(running);
  EXPECT_EQ(Names(),
            "Bio.ini, Bio.ini.Ab3xYz, Bio.ini.backup, Bio.ini.save-Running, Bio.ini.save-runnin");
}

TEST_F(BirthDateFileTest, ADirectoryOfThatNameBlocksTheSave) {
  // No read goes before the save, so the refusal is WriteBirthDateFile's own and does not rest on
  // an earlier kNotAFile.
  ASSERT_EQ(mkdir(Path("Bio.ini").c_str(), 0700), 0);
  EXPECT_FALSE(WriteBirthDateFile(directory_, "Bio.ini", "24.03.1975"));
}

// A file-size limit makes the kernel refuse the write with EFBIG, as a full disk would.
TEST_F(BirthDateFileTest, AFailedSaveLeavesTheOldFileWhole) {
  Put("Bio.ini", "24.03.1975\r\n");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process; only when it is ignored or handled does the write return
  // EFBIG.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // Only the soft limit is lowered, since an unprivileged process could not raise its hard limit
  // again. 4096 lies above the old file's 12 bytes and well below the 100000 to be saved.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteBirthDateFile(directory_, "Bio.ini", std::string(100000, '1'));
  // Limit and handler are put back before the first EXPECT, so that a failure message going to a
  // file does not meet the limit.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Get("Bio.ini"), "24.03.1975\r\n");
  // The unfinished temporary file has to be gone as well.
  EXPECT_EQ(Names(), "Bio.ini");
}

}  // namespace
}  // namespace bio
