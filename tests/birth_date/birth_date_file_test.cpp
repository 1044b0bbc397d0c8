// Reading the birth-date file's items, and the file itself on a real file system: every kind of
// entry that can bear its name, links, other spellings, the size bound and leftovers of saves.
#include "birth_date/birth_date_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "birth_date/birth_date_items.h"
#include "birth_date/utf16_text.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

using Items = std::vector<std::string>;

// Unicode code points in UTF-16 of the given byte order, as the C library's iconv encodes them.
std::string Utf16(const std::u32string& text, bool bigEndian) {
  const iconv_t encoder = iconv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-32LE");
  EXPECT_NE(encoder, reinterpret_cast<iconv_t>(-1));
  std::string input;
  for (const char32_t c : text) {
    for (int shift = 0; shift < 32; shift += 8) {
      input += static_cast<char>(c >> shift & 0xFF);
    }
  }
  std::string output(input.size(), '\0');
  char* in = input.data();
  char* out = output.data();
  std::size_t inLeft = input.size();
  std::size_t outLeft = output.size();
  EXPECT_NE(iconv(encoder, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(encoder);
  output.resize(output.size() - outLeft);
  return output;
}

// A file saved as "Unicode" by a Windows editor: the mark, then UTF-16.
std::string Utf16File(const std::u32string& text, bool bigEndian) {
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + Utf16(text, bigEndian);
}

struct ItemsCase {
  const char* name;
  std::string contents;
  Items items;
};

TEST(BirthDateItemsTest, SplitsAsTheFileIsMeant) {
  const ItemsCase kCases[] = {
      {"Empty", "", {}},
      {"AsWritten", "24.03.1975\r\n", {"24.03.1975"}},
      {"NoLineEnd", "24.03.1975", {"24.03.1975"}},
      {"LfOnly", "1.2.1970\n", {"1.2.1970"}},
      {"TwoLines", "01.01.1970\r\n02.02.1980\r\n", {"01.01.1970", "02.02.1980"}},
      {"CommaSeparated", "01.01.1970,02.02.1980", {"01.01.1970", "02.02.1980"}},
      {"LoneCarriageReturn", "01.01.1970\r02.02.1980", {"01.01.1970", "02.02.1980"}},
      {"BlanksAround", "  24.03.1975 \t\r\n", {"24.03.1975"}},
      {"BlankInside", "24. 03.1975", {"24. 03.1975"}},
      {"Quoted", "\"24.03.1975\"\r\n", {"24.03.1975"}},
      {"QuotedWithComma", "\"a, b\",c", {"a, b", "c"}},
      {"UnclosedQuote", "\"24.03", {"24.03"}},
      {"EmptyLinesAndItemsSkipped", "\r\n\r\n24.03.1975\r\n\r\n,,\n", {"24.03.1975"}},
      {"OnlyCommas", ",,,,", {}},
      {"ByteOrderMarkDropped",
       "\xEF\xBB\xBF"
       "24.03.1975\r\n",
       {"24.03.1975"}},
      {"ByteOrderMarkOnlyAtTheStart",
       "a,\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"BytesPassUnchanged", std::string("\xe4\x00x\xff", 4), {std::string("\xe4\x00x\xff", 4)}},
      {"Utf16LittleEndian", Utf16File(U"24.03.1975\r\n", false), {"24.03.1975"}},
      {"Utf16BigEndian",
       Utf16File(U"01.01.1970,\"24.03.1975\"", true),
       {"01.01.1970", "24.03.1975"}},
      {"Utf16BeyondLatin1", Utf16File(U"Jörg €, 🎂 1.2.1970", false), {"J\xF6rg ?", "? 1.2.1970"}},
      {"Utf16WithAnOddLastByte", Utf16File(U"24.03.1975", false) + "\x0D", {"24.03.1975"}},
      {"Utf16LoneSurrogate",
       Utf16File(U"", false) + std::string("\x00\xD8"
                                           "1\0",
                                           4),
       {"?1"}},
      {"Utf16MarkOnlyAtTheStart",
       "a," + Utf16File(U"b", false),
       {"a", std::string("\xFF\xFE"
                         "b\0",
                         4)}},
  };
  for (const ItemsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BirthDateItems(c.contents), c.items);
  }
}

// Any characters, the pairs of surrogates included: each one up to U+00FF reads as its Latin-1
// byte, every other one as '?'.
TEST(BirthDateItemsTest, DecodesUtf16AsTheCLibraryEncodesIt) {
  std::mt19937 random(1975);
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<char32_t> character(1, 0x10FFFF);
  std::uniform_int_distribution<char32_t> latin1(1, 0xFF);
  for (int i = 0; i < 5000; ++i) {
    std::u32string text;
    std::string expected;
    for (int n = length(random); n > 0; --n) {
      char32_t c = i % 2 == 0 ? latin1(random) : character(random);
      if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;  // no character of its own
      }
      text += c;
      expected += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    for (const bool bigEndian : {false, true}) {
      ASSERT_EQ(Utf16ToLatin1(Utf16(text, bigEndian), bigEndian), expected);
    }
  }
}

class BirthDateFileTest : public testing::Test, protected Scratch {
 protected:
  int Directory() const { return held_.get(); }

 private:
  Descriptor held_ = OpenBirthDateDirectory(directory_);
};

using Kind = StoredBirthDate::Kind;

// What stands under the file's name, made in the test's directory by `make`.
struct EntryCase {
  const char* name;
  std::function<void(const std::string& directory)> make;
  Kind kind;
  std::string contents;
};

// Makes the name a link to `target`.
std::function<void(const std::string& directory)> LinkTo(std::string target) {
  return [target](const std::string& directory) {
    ASSERT_EQ(symlink(target.c_str(), (directory + "/Bio.ini").c_str()), 0);
  };
}

void MakeFifo(const std::string& directory) {
  ASSERT_EQ(mkfifo((directory + "/Bio.ini").c_str(), 0600), 0);
}

// Reading never blocks and never reads more than the bound; what is no regular file is never
// opened, and no save replaces it.
TEST(BirthDateEntryTest, IsReadOnlyWhenARegularFileWithinTheBound) {
  const EntryCase kCases[] = {
      {"None", [](auto&) {}, Kind::kAbsent, ""},
      {"RegularFile",
       [](const std::string& directory) { PutFile(directory + "/Bio.ini", "24.03.1975\r\n"); },
       Kind::kRead, "24.03.1975\r\n"},
      {"EmptyFile", [](const std::string& directory) { PutFile(directory + "/Bio.ini", ""); },
       Kind::kRead, ""},
      {"AtTheSizeBound",
       [](const std::string& directory) {
         PutFile(directory + "/Bio.ini", std::string(kMaxBirthDateFileSize, '7'));
       },
       Kind::kRead, std::string(kMaxBirthDateFileSize, '7')},
      {"OneByteOverTheBound",
       [](const std::string& directory) {
         PutFile(directory + "/Bio.ini", std::string(kMaxBirthDateFileSize + 1, '7'));
       },
       Kind::kUnreadable, ""},
      {"SparseGigabyte",
       [](const std::string& directory) {
         const int fd = open((directory + "/Bio.ini").c_str(), O_WRONLY | O_CREAT, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
         close(fd);
       },
       Kind::kUnreadable, ""},
      {"Directory",
       [](const std::string& directory) {
         ASSERT_EQ(mkdir((directory + "/Bio.ini").c_str(), 0700), 0);
       },
       Kind::kNotAFile, ""},
      {"Fifo", MakeFifo, Kind::kNotAFile, ""},
      {"LinkToAFifo",
       [](const std::string& directory) {
         ASSERT_EQ(mkfifo((directory + "/pipe").c_str(), 0600), 0);
         ASSERT_EQ(symlink("pipe", (directory + "/Bio.ini").c_str()), 0);
       },
       Kind::kNotAFile, ""},
      {"Socket",
       [](const std::string& directory) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = directory + "/Bio.ini";
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       },
       Kind::kNotAFile, ""},
      {"LinkToDevZero", LinkTo("/dev/zero"), Kind::kNotAFile, ""},
      {"LinkToAMissingFile", LinkTo("missing"), Kind::kAbsent, ""},
      {"LinkIntoAMissingDirectory", LinkTo("missing/Bio.ini"), Kind::kNotAFile, ""},
      {"LinkToAMissingDirectory", LinkTo("missing/"), Kind::kNotAFile, ""},
      {"LinkLoop", LinkTo("Bio.ini"), Kind::kNotAFile, ""},
  };
  for (const EntryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;  // each entry in a directory of its own
    c.make(scratch.directory_);
    const std::string before = scratch.Names();
    const Descriptor directory = OpenBirthDateDirectory(scratch.directory_);
    const StoredBirthDate stored = ReadBirthDateFile(directory.get());
    EXPECT_EQ(stored.kind, c.kind);
    EXPECT_EQ(stored.name, "Bio.ini");
    EXPECT_EQ(stored.contents, c.contents);
    if (stored.kind == Kind::kNotAFile) {
      struct stat status {};
      const bool existed = lstat(scratch.Path("Bio.ini").c_str(), &status) == 0;
      EXPECT_FALSE(WriteBirthDateFile(directory.get(), "Bio.ini", "24.03.1975"));
      struct stat after {};
      EXPECT_EQ(lstat(scratch.Path("Bio.ini").c_str(), &after) == 0, existed);
      EXPECT_EQ(after.st_mode, status.st_mode);
      EXPECT_EQ(after.st_ino, status.st_ino);
      EXPECT_EQ(scratch.Names(), before);
    }
  }
}

// A device node of our own, so that a fault could only ever replace the test's node. Only root
// may make one.
TEST_F(BirthDateFileTest, ALinkToADeviceIsNeverReplaced) {
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  ASSERT_EQ(symlink("null", Path("Bio.ini").c_str()), 0);
  EXPECT_EQ(ReadBirthDateFile(Directory()).kind, Kind::kNotAFile);
  EXPECT_FALSE(WriteBirthDateFile(Directory(), "Bio.ini", "24.03.1975"));
  struct stat status {};
  ASSERT_EQ(stat(Path("null").c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(BirthDateFileTest, ReadsAndWritesTheSpellingFoundAndLeavesOthersAlone) {
  Put("BIO.INI", "24.03.1975\r\n");
  Put("bio.INI", "01.01.1970\r\n");
  const StoredBirthDate stored = ReadBirthDateFile(Directory());
  EXPECT_EQ(stored.name, "BIO.INI");  // the first in sorted order
  EXPECT_EQ(stored.contents, "24.03.1975\r\n");
  ASSERT_TRUE(WriteBirthDateFile(Directory(), stored.name, "01.02.1980"));
  EXPECT_EQ(Names(), "BIO.INI, bio.INI");
  EXPECT_EQ(Get("BIO.INI"), "01.02.1980\r\n");
  EXPECT_EQ(Get("bio.INI"), "01.01.1970\r\n");
}

// An empty Bio.ini beside a BIO.INI copied from another file system: Bio.ini is the one read
// and written, and BIO.INI keeps the only copy of its date.
TEST_F(BirthDateFileTest, PrefersBio_iniAndNeverDeletesAnotherSpelling) {
  Put("Bio.ini", "");
  Put("BIO.INI", "24.03.1975\r\n");
  const StoredBirthDate stored = ReadBirthDateFile(Directory());
  EXPECT_EQ(stored.name, "Bio.ini");
  EXPECT_EQ(stored.contents, "");
  ASSERT_TRUE(WriteBirthDateFile(Directory(), stored.name, "01.01.1900"));
  EXPECT_EQ(Get("Bio.ini"), "01.01.1900\r\n");
  EXPECT_EQ(Get("BIO.INI"), "24.03.1975\r\n");
}

TEST_F(BirthDateFileTest, WritesBio_iniWithCrLfByteForByteAndKeepsItsPermissions) {
  const std::string text("x\xe4\xff\0 1.1.1900", 13);
  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", text));
  EXPECT_EQ(Names(), "Bio.ini");
  EXPECT_EQ(Get("Bio.ini"), text + "\r\n");

  ASSERT_EQ(chmod(Path("Bio.ini").c_str(), 0640), 0);
  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "24.03.1975"));
  struct stat status {};
  ASSERT_EQ(stat(Path("Bio.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The link stays a link, and the file it names, in another directory, takes the date.
TEST_F(BirthDateFileTest, ALinkToARegularFileUpdatesItsTarget) {
  ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0700), 0);
  Put("elsewhere/dates", "24.03.1975\r\n");
  ASSERT_EQ(symlink("elsewhere/dates", Path("Bio.ini").c_str()), 0);
  EXPECT_EQ(ReadBirthDateFile(Directory()).contents, "24.03.1975\r\n");
  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "01.02.1980"));
  struct stat status {};
  ASSERT_EQ(lstat(Path("Bio.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Get("elsewhere/dates"), "01.02.1980\r\n");
  EXPECT_EQ(QDir(QString::fromStdString(Path("elsewhere"))).entryList(QDir::Files).join(','),
            "dates");
}

// A save killed half-way leaves its temporary file unlocked; the next save removes it, and only
// it: a save still running holds its lock, and other names are not the program's.
TEST_F(BirthDateFileTest, RemovesOnlyTheLeftoversOfSavesThatDied) {
  Put("Bio.ini.save-Ab3xYz", "24.0");
  Put("Bio.ini.save-Running", "");
  Put("Bio.ini.save-runnin", "");
  Put("Bio.ini.backup", "01.01.1970\r\n");
  Put("Bio.ini.Ab3xYz", "01.01.1970\r\n");
  const int running = open(Path("Bio.ini.save-runnin").c_str(), O_RDONLY);
  ASSERT_GE(running, 0);
  ASSERT_EQ(flock(running, LOCK_EX), 0);

  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "24.03.1975"));
  close(running);
  EXPECT_EQ(Names(),
            "Bio.ini, Bio.ini.Ab3xYz, Bio.ini.backup, Bio.ini.save-Running, Bio.ini.save-runnin");
}

TEST_F(BirthDateFileTest, ADirectoryOfThatNameBlocksTheSave) {
  ASSERT_EQ(mkdir(Path("Bio.ini").c_str(), 0700), 0);
  EXPECT_FALSE(WriteBirthDateFile(Directory(), "Bio.ini", "24.03.1975"));
}

// A file-size limit makes the kernel refuse the write with EFBIG, as a full disk would.
TEST_F(BirthDateFileTest, AFailedSaveLeavesTheOldFileWhole) {
  Put("Bio.ini", "24.03.1975\r\n");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteBirthDateFile(Directory(), "Bio.ini", std::string(100000, '1'));
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Get("Bio.ini"), "24.03.1975\r\n");
  EXPECT_EQ(Names(), "Bio.ini");
}

}  // namespace
}  // namespace bio
