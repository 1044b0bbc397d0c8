// The stored birth date's policy on a real file system: what loading gives the box and leaves
// alone, when a date is saved at once, what the exit writes, and what is never replaced.
#include "birth_date/birth_date_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace bio {
namespace {

using Texts = std::vector<std::string>;
using Kind = StoredBirthDate::Kind;

const std::string kOversized(kMaxBirthDateFileSize + 1, '7');
// `text` as a Windows editor saves "Unicode" text: UTF-16 LE after its byte-order mark.
std::string Utf16Le(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}
const std::string kUtf16Date = Utf16Le("24.03.1975\r\n");

// What lies in the directory at start.
using Make = std::function<void(const Scratch&)>;

Make File(const char* name, std::string contents) {
  return [name, contents](const Scratch& scratch) { scratch.Put(name, contents); };
}

void Nothing(const Scratch&) {}

void Fifo(const Scratch& scratch) {
  ASSERT_EQ(mkfifo(scratch.Path("Bio.ini").c_str(), 0600), 0);
}

// The entry's identity, 0 when there is none: a save replaces the file, so a new one means
// a save reached it.
ino_t Inode(const Scratch& scratch, const char* name) {
  struct stat status {};
  return lstat(scratch.Path(name).c_str(), &status) == 0 ? status.st_ino : 0;
}

// The file's bytes, without opening a FIFO.
std::string Contents(const Scratch& scratch, const char* name) {
  struct stat status {};
  if (lstat(scratch.Path(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    return "<FIFO>";
  }
  return scratch.Get(name);
}

// What the box holds once loading has ended: the last text it took, or, given none, the date
// the window's table designs.
std::string LastShown(const Texts& texts) {
  return texts.empty() ? std::string(kDefaultBirthDate) : texts.back();
}

struct LoadCase {
  const char* name;
  Make make;
  Kind kind;
  const char* fileName;
  Texts texts;
};

// Loading hands the box the file's items, or the default date, and writes nothing, whatever
// the box then shows.
TEST(BirthDateStoreTest, LoadingGivesTheTextsAndWritesNothing) {
  const LoadCase kCases[] = {
      {"None", Nothing, Kind::kAbsent, "Bio.ini", {"01.01.1900"}},
      {"AsWritten", File("Bio.ini", "24.03.1975\r\n"), Kind::kRead, "Bio.ini", {"24.03.1975"}},
      {"TwoItems",
       File("Bio.ini", "01.01.1970,\"24.03.1975\" "),
       Kind::kRead,
       "Bio.ini",
       {"01.01.1970", "24.03.1975"}},
      {"Empty", File("Bio.ini", ""), Kind::kRead, "Bio.ini", {}},
      {"OtherSpelling", File("BIO.INI", "24.03.1975\r\n"), Kind::kRead, "BIO.INI", {"24.03.1975"}},
      {"Oversized", File("Bio.ini", kOversized), Kind::kUnreadable, "Bio.ini", {"01.01.1900"}},
      {"Utf16", File("Bio.ini", kUtf16Date), Kind::kRead, "Bio.ini", {"24.03.1975"}},
      {"Fifo", Fifo, Kind::kNotAFile, "Bio.ini", {"01.01.1900"}},
  };
  for (const LoadCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    c.make(scratch);
    const ino_t before = Inode(scratch, c.fileName);
    const std::string contents = Contents(scratch, c.fileName);
    BirthDateStore store(scratch.directory_);
    EXPECT_EQ(store.Load(), c.texts);
    EXPECT_EQ(store.Found(), c.kind);
    EXPECT_EQ(store.FileName(), c.fileName);
    // The box takes each text in turn; none of that is a change, and no accepted date is saved.
    for (const std::string& text : c.texts) {
      store.Change(text);
      EXPECT_TRUE(store.SaveAccepted());
    }
    store.Loaded(LastShown(c.texts));
    EXPECT_TRUE(store.SaveAccepted());
    EXPECT_EQ(Inode(scratch, c.fileName), before);
    EXPECT_EQ(Contents(scratch, c.fileName), contents);
  }
}

enum class Moment { kAccepted, kExit };

struct SaveCase {
  const char* name;
  Make make;
  Texts changes;  // what the box is told after loading, in order
  Moment moment;  // the save: of an accepted date, or the exit's
  bool succeeds;
  bool replaced;      // whether the file is a new one afterwards
  std::string after;  // the file's bytes afterwards
  const char* file = "Bio.ini";
  const char* names = "Bio.ini";  // the directory's entries afterwards
};

TEST(BirthDateStoreTest, SavesWhatTheBoxHoldsWhenTheRulesSay) {
  const SaveCase kCases[] = {
      // Of an accepted date, at once.
      {"AcceptedDate",
       File("Bio.ini", "24.03.1975\r\n"),
       {"01.02.1980"},
       Moment::kAccepted,
       true,
       true,
       "01.02.1980\r\n"},
      {"AcceptedDateWithoutAFile",
       Nothing,
       {"01.02.1980"},
       Moment::kAccepted,
       true,
       true,
       "01.02.1980\r\n"},
      {"AcceptedDateTheFileGives",
       File("Bio.ini", "01.01.1970\r\n24.03.1975"),
       {"24.03.197", "24.03.1975"},
       Moment::kAccepted,
       true,
       false,
       "01.01.1970\r\n24.03.1975"},
      {"AcceptedDateOverAnUnreadableFile",
       File("Bio.ini", kOversized),
       {"24.03.1975"},
       Moment::kAccepted,
       true,
       true,
       "24.03.1975\r\n"},
      {"AcceptedDateUnderAnotherSpelling",
       File("BIO.INI", "24.03.1975\r\n"),
       {"01.02.1980"},
       Moment::kAccepted,
       true,
       true,
       "01.02.1980\r\n",
       "BIO.INI",
       "BIO.INI"},
      {"AcceptedDateNeverReplacesAFifo",
       Fifo,
       {"24.03.1975"},
       Moment::kAccepted,
       false,
       false,
       "<FIFO>"},
      // At the exit, whatever the box holds.
      // A file that exists keeps its bytes while the box is unchanged, whatever they are.
      {"ExitUnchanged",
       File("Bio.ini", "01.01.1970\r\n24.03.1975"),
       {},
       Moment::kExit,
       true,
       false,
       "01.01.1970\r\n24.03.1975"},
      {"ExitUnchangedOverBinaryBytes",
       File("Bio.ini", std::string("\x00\x0D\x0A\xFF\x00 24.03.1975", 16)),
       {},
       Moment::kExit,
       true,
       false,
       std::string("\x00\x0D\x0A\xFF\x00 24.03.1975", 16)},
      {"ExitUnchangedOverUtf16",
       File("Bio.ini", kUtf16Date),
       {},
       Moment::kExit,
       true,
       false,
       kUtf16Date},
      {"ExitWithoutAFile", Nothing, {}, Moment::kExit, true, true, "01.01.1900\r\n"},
      {"ExitWithAnIncompleteDate",
       File("Bio.ini", "24.03.1975\r\n"),
       {"1.2.19"},
       Moment::kExit,
       true,
       true,
       "1.2.19\r\n"},
      {"ExitKeepsAnUnreadableFileUnchanged",
       File("Bio.ini", kOversized),
       {},
       Moment::kExit,
       true,
       false,
       kOversized},
      {"ExitReplacesAnUnreadableFileOnceChanged",
       File("Bio.ini", kOversized),
       {"01.01.190", "01.01.1900"},
       Moment::kExit,
       true,
       true,
       "01.01.1900\r\n"},
      {"ExitUnderAnotherSpelling",
       File("BIO.INI", "24.03.1975\r\n"),
       {"01.02.1980"},
       Moment::kExit,
       true,
       true,
       "01.02.1980\r\n",
       "BIO.INI",
       "BIO.INI"},
      // A file that holds what the exit would write is left as it is.
      {"ExitWhereTheFileHoldsTheDate",
       File("Bio.ini", "24.03.1975\r\n"),
       {"24.03.197", "24.03.1975"},
       Moment::kExit,
       true,
       false,
       "24.03.1975\r\n"},
      {"ExitWhereTheFileHoldsTheDefault",
       File("Bio.ini", "01.01.1900\r\n"),
       {},
       Moment::kExit,
       true,
       false,
       "01.01.1900\r\n"},
      {"ExitNeverReplacesAFifo", Fifo, {"24.03.1975"}, Moment::kExit, false, false, "<FIFO>"},
  };
  for (const SaveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Scratch scratch;
    c.make(scratch);
    const ino_t before = Inode(scratch, c.file);
    BirthDateStore store(scratch.directory_);
    store.Loaded(LastShown(store.Load()));
    for (const std::string& text : c.changes) {
      store.Change(text);
    }
    EXPECT_EQ(c.moment == Moment::kAccepted ? store.SaveAccepted() : store.Save(), c.succeeds);
    EXPECT_EQ(Inode(scratch, c.file) != before, c.replaced);
    EXPECT_EQ(Contents(scratch, c.file), c.after);
    EXPECT_EQ(scratch.Names(), c.names);
  }
}

// An accepted date is saved once; told it again, after other texts, the store leaves the file
// alone, and so does the exit while the file holds it. Another copy of the program that saved
// another date meanwhile does not keep it: the exit compares with the file as it is then, and
// the last copy to end wins.
TEST(BirthDateStoreTest, AnAcceptedDateIsSavedOnceAndTheLastExitWins) {
  const Scratch scratch;
  scratch.Put("Bio.ini", "24.03.1975\r\n");
  BirthDateStore store(scratch.directory_);
  store.Loaded(store.Load().back());
  store.Change("01.02.1980");
  ASSERT_TRUE(store.SaveAccepted());
  const ino_t saved = Inode(scratch, "Bio.ini");
  store.Change("01.02.198");
  store.Change("01.02.1980");
  EXPECT_TRUE(store.SaveAccepted());
  EXPECT_EQ(Inode(scratch, "Bio.ini"), saved);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(Inode(scratch, "Bio.ini"), saved);

  BirthDateStore other(scratch.directory_);
  other.Loaded(other.Load().back());
  other.Change("24.03.1975");
  ASSERT_TRUE(other.SaveAccepted());
  ASSERT_EQ(scratch.Get("Bio.ini"), "24.03.1975\r\n");
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(scratch.Get("Bio.ini"), "01.02.1980\r\n");
}

// What bears the file's name but is no regular file is never replaced: every save fails, also
// the exit's in a run that changed nothing, and the name stays as it is.
TEST(BirthDateStoreTest, ANameThatIsNoRegularFileIsNeverReplaced) {
  const std::pair<const char*, Make> kCases[] = {
      {"Fifo", Fifo},
      {"Directory",
       [](const Scratch& scratch) { ASSERT_EQ(mkdir(scratch.Path("Bio.ini").c_str(), 0700), 0); }},
      {"LinkIntoAMissingDirectory",
       [](const Scratch& scratch) {
         ASSERT_EQ(symlink("missing/Bio.ini", scratch.Path("Bio.ini").c_str()), 0);
       }},
  };
  for (const auto& [name, make] : kCases) {
    SCOPED_TRACE(name);
    const Scratch scratch;
    make(scratch);
    const ino_t before = Inode(scratch, "Bio.ini");
    BirthDateStore store(scratch.directory_);
    store.Loaded(LastShown(store.Load()));
    EXPECT_EQ(store.Found(), Kind::kNotAFile);
    EXPECT_FALSE(store.Save());
    store.Change("24.03.1975");
    EXPECT_FALSE(store.SaveAccepted());
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(Inode(scratch, "Bio.ini"), before);
    EXPECT_EQ(scratch.Names(), "Bio.ini");
  }
}

// A link to a file not made yet, as a user sets one up before the first start: the file is made
// behind it, in the folder it names, by the first save, whether at once or at the exit, as the
// kernel's open() with O_CREAT makes it; the link stays.
TEST(BirthDateStoreTest, ALinkToAMissingFileHasItMadeBehindIt) {
  for (const bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "saved at once" : "saved at the exit");
    const Scratch scratch;
    ASSERT_EQ(mkdir(scratch.Path("dates").c_str(), 0700), 0);
    ASSERT_EQ(symlink("dates/stored.ini", scratch.Path("Bio.ini").c_str()), 0);
    BirthDateStore store(scratch.directory_);
    EXPECT_EQ(store.Load(), Texts{std::string(kDefaultBirthDate)});
    store.Loaded(std::string(kDefaultBirthDate));
    EXPECT_EQ(store.Found(), Kind::kAbsent);
    store.Change("24.03.1975");
    EXPECT_TRUE(atOnce ? store.SaveAccepted() : store.Save());
    EXPECT_EQ(scratch.Get("dates/stored.ini"), "24.03.1975\r\n");
    struct stat status {};
    ASSERT_EQ(lstat(scratch.Path("Bio.ini").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(scratch.Names(), "Bio.ini, dates");
    EXPECT_EQ(Scratch::NamesIn(scratch.Path("dates")), "stored.ini");
  }
}

// A store that never read the file knows no date to keep: neither save writes.
TEST(BirthDateStoreTest, NothingIsSavedBeforeLoading) {
  const Scratch scratch;
  scratch.Put("Bio.ini", "24.03.1975\r\n");
  BirthDateStore store(scratch.directory_);
  store.Change("01.02.1980");
  EXPECT_TRUE(store.SaveAccepted());
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(scratch.Get("Bio.ini"), "24.03.1975\r\n");
  EXPECT_EQ(scratch.Names(), "Bio.ini");
}

}  // namespace
}  // namespace bio
