// Saving when the disk fails it. The file's save itself: a file system that cannot sync, or a
// directory that cannot be read, still saves; the calls as recorded show their order; another
// save squeezed in at the worst moments shows that no save removes a running one's file. Through
// the store: every step of a save (creating the temporary file, writing, syncing it, closing
// it, renaming it, opening and syncing the directory) made to fail with each errno a full disk,
// a quota, a broken disk or a size limit gives, for the real date and for a long text. Before
// the rename the old file stays byte for byte; after it the new file is named but not known to
// be durable; either way the save says it failed and no temporary file is left, and no failed
// step leads to a write in place. A file with a second hard link, which a rename would split, is
// written in place by the exit: every step of that save (opening, writing, syncing, cutting,
// syncing again, closing the file) failing in turn, or its write cut short, is reported, and the
// file still reads as the old date or the new one; a longer text whose write fails after any
// number of bytes, on a full disk or at a file-size limit, leaves the old bytes exactly. The
// silent early save never writes in place.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "birth_date/birth_date_file.h"
#include "birth_date/birth_date_items.h"
#include "birth_date/birth_date_store.h"
#include "tests/fault_injection/fault_injection.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

using fault_injection::Call;

const std::string kStored = "24.03.1975\r\n";

class BirthDateSaveFaultsTest : public testing::Test, protected Scratch {
 protected:
  void SetUp() override { Put("Bio.ini", kStored); }
  void TearDown() override {
    fault_injection::Disarm();
    fault_injection::Record("");
  }

  int Directory() const { return held_.get(); }
  // The paths the calls of a save name: the temporary file, Bio.ini, the directory itself.
  std::string Temporary() const { return directory_ + "/Bio.ini.save-"; }
  std::string File() const { return directory_ + "/Bio.ini"; }
  std::string Itself() const { return directory_ + "/."; }
  // A second hard link to Bio.ini, which only a save in place keeps.
  void LinkTwice() const { ASSERT_EQ(link(File().c_str(), Path("backup.ini").c_str()), 0); }

 private:
  Descriptor held_ = OpenBirthDateDirectory(directory_);
};

// The save's calls on the directory itself: it is opened to list leftovers (1), then to be
// synced after the rename (2).
TEST_F(BirthDateSaveFaultsTest, SavesWhereASyncCannotBeDoneAsAsked) {
  struct SyncCase {
    const char* name;
    Call call;
    bool every;  // or only the first such call
    int error;
    std::string pathPart;
  };
  const SyncCase kCases[] = {
      // A file system that cannot sync says so with EINVAL: there is nothing more to write.
      {"FileSyncEinval", Call::kFsync, false, EINVAL, Temporary()},
      {"DirectorySyncEinval", Call::kFsync, false, EINVAL, Itself()},
      // A directory the process may not read keeps its leftovers, and is synced with its whole
      // file system.
      {"DirectoryUnreadable", Call::kOpen, true, EACCES, Itself()},
  };
  for (const SyncCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("Bio.ini", kStored);
    if (c.every) {
      fault_injection::FailEvery(c.call, c.error, c.pathPart);
    } else {
      fault_injection::FailNth(c.call, 1, c.error, c.pathPart);
    }
    EXPECT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "01.02.1980"));
    EXPECT_GT(fault_injection::Injected(), 0);
    EXPECT_EQ(Get("Bio.ini"), "01.02.1980\r\n");
    EXPECT_EQ(Names(), "Bio.ini");
  }
}

std::string Describe(const fault_injection::Recorded& call, const std::string& directory) {
  const auto shorten = [&](std::string path) {
    if (path.starts_with(directory)) {
      path.replace(0, directory.size(), "<dir>");
    }
    // The temporary file's random suffix.
    if (const std::size_t save = path.find(".save-"); save != std::string::npos) {
      path.replace(save + 6, std::string::npos, "XXXXXX");
    }
    return path;
  };
  static const char* const kNames[] = {"open",   "write", "fsync",   "close",
                                       "rename", "flock", "truncate"};
  std::string text = std::string(kNames[static_cast<int>(call.call)]) + ' ' + shorten(call.path);
  if (!call.to.empty()) {
    text += " -> " + shorten(call.to);
  }
  return call.failed ? text + " (fails)" : text;
}

// The calls a save made in the directory, as Describe gives them.
std::vector<std::string> RecordedCalls(const std::string& directory) {
  std::vector<std::string> calls;
  for (const fault_injection::Recorded& call : fault_injection::RecordedCalls()) {
    calls.push_back(Describe(call, directory));
  }
  return calls;
}

// The order that makes a save durable: the file is read first, to see whether it holds the date
// already, and stays open until the save is done, the file whose attributes the new one takes;
// the new file's data reaches the disk before its name, and the name before the save is
// reported done. Only the exit lists the directory, for leftovers of killed saves; the early save
// lists nothing.
TEST_F(BirthDateSaveFaultsTest, TheDirectoryIsSyncedAfterTheRename) {
  for (const SaveMoment moment : {SaveMoment::kExit, SaveMoment::kEarly}) {
    SCOPED_TRACE(moment == SaveMoment::kExit ? "at the exit" : "early");
    Put("Bio.ini", kStored);
    fault_injection::Record(directory_);
    ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "01.02.1980", moment));
    std::vector<std::string> expected = {"open <dir>/Bio.ini"};
    if (moment == SaveMoment::kExit) {
      expected.push_back("open <dir>/.");
    }
    expected.insert(expected.end(), {
                                        "open <dir>/Bio.ini.save-XXXXXX",
                                        "flock <dir>/Bio.ini.save-XXXXXX",
                                        "write <dir>/Bio.ini.save-XXXXXX",
                                        "fsync <dir>/Bio.ini.save-XXXXXX",
                                        "close <dir>/Bio.ini.save-XXXXXX",
                                        "rename <dir>/Bio.ini.save-XXXXXX -> <dir>/Bio.ini",
                                        "open <dir>/.",
                                        "fsync <dir>/.",
                                        "close <dir>/.",
                                        "close <dir>/Bio.ini",
                                    });
    EXPECT_EQ(RecordedCalls(directory_), expected);
  }
}

// A file that holds the date already is read and left alone.
TEST_F(BirthDateSaveFaultsTest, AFileThatHoldsTheDateIsOnlyRead) {
  fault_injection::Record(directory_);
  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "24.03.1975"));
  const std::vector<std::string> expected = {"open <dir>/Bio.ini", "close <dir>/Bio.ini"};
  EXPECT_EQ(RecordedCalls(directory_), expected);
}

// In place, the new bytes go over the old and are synced before the file is cut to its length
// and synced again: no temporary file, no rename, nothing created, and never an empty file.
TEST_F(BirthDateSaveFaultsTest, InPlaceTheFileIsOverwrittenSyncedThenCut) {
  LinkTwice();
  fault_injection::Record(directory_);
  ASSERT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "1.2.1980"));
  const std::vector<std::string> expected = {
      "open <dir>/Bio.ini",     "open <dir>/Bio.ini",  "write <dir>/Bio.ini", "fsync <dir>/Bio.ini",
      "truncate <dir>/Bio.ini", "fsync <dir>/Bio.ini", "close <dir>/Bio.ini", "close <dir>/Bio.ini",
  };
  EXPECT_EQ(RecordedCalls(directory_), expected);
  EXPECT_EQ(Get("backup.ini"), "1.2.1980\r\n");
}

// Another instance saving in the same directory removes the leftovers of saves that died. Run
// just before this save renames its file, it must find that file locked and leave it; run just
// before this save locks its new file, it may remove it, and this save then makes another.
TEST_F(BirthDateSaveFaultsTest, ASaveRunningMeanwhileNeverRemovesThisSavesFile) {
  for (const Call call : {Call::kRename, Call::kFlock}) {
    SCOPED_TRACE(call == Call::kRename ? "before the rename" : "before the lock");
    Put("Bio.ini", kStored);
    bool otherSaved = false;
    fault_injection::RunBefore(
        call, [&] { otherSaved = WriteBirthDateFile(Directory(), "Bio.ini", "01.01.1970"); },
        Temporary());
    EXPECT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "01.02.1980"));
    EXPECT_TRUE(otherSaved);
    EXPECT_EQ(Get("Bio.ini"), "01.02.1980\r\n");
    EXPECT_EQ(Names(), "Bio.ini");
  }
}

// A store loaded from `directory`, the box changed to `text`.
BirthDateStore Changed(const std::string& directory, const std::string& text) {
  BirthDateStore store(directory);
  store.Loaded(store.Load().back());
  store.Change(text);
  return store;
}

struct Step {
  const char* name;
  Call call;
  int nth;               // among the save's calls of that kind on `pathPart`
  std::string pathPart;  // the temporary file, Bio.ini or the directory itself
};

TEST_F(BirthDateSaveFaultsTest, EveryFailedStepIsReportedAndLeavesOneWholeFile) {
  struct AtomicStep : Step {
    bool afterRename;
  };
  const AtomicStep kSteps[] = {
      {{"open", Call::kOpen, 1, Temporary()}, false},
      {{"write", Call::kWrite, 1, Temporary()}, false},
      {{"fsync", Call::kFsync, 1, Temporary()}, false},
      {{"close", Call::kClose, 1, Temporary()}, false},
      {{"rename", Call::kRename, 1, Temporary()}, false},
      {{"open of the directory", Call::kOpen, 2, Itself()}, true},
      {{"fsync of the directory", Call::kFsync, 1, Itself()}, true},
  };
  const std::pair<const char*, int> errors[] = {
      {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EFBIG", EFBIG}};
  const std::pair<const char*, std::string> texts[] = {
      {"the real date", "01.02.1980"}, {"60000 characters", std::string(60000, '1')}};
  for (const AtomicStep& step : kSteps) {
    for (const auto& [errorName, error] : errors) {
      for (const auto& [textName, text] : texts) {
        SCOPED_TRACE(std::string(step.name) + " " + errorName + ", " + textName);
        Put("Bio.ini", kStored);
        BirthDateStore store = Changed(directory_, text);
        fault_injection::FailNth(step.call, step.nth, error, step.pathPart);
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(fault_injection::Injected(), 1);
        EXPECT_EQ(Get("Bio.ini"), step.afterRename ? text + "\r\n" : kStored);
        EXPECT_EQ(Names(), "Bio.ini");
      }
    }
  }
}

// The inode of `path`, to tell a file written in place from one replaced.
ino_t Inode(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A directory that refuses the new file or the rename, whatever the reason, fails the save: the
// choice to write in place is made before, from what the file is, never from a failed step.
TEST_F(BirthDateSaveFaultsTest, ARefusedNewFileOrRenameFailsTheSave) {
  for (const Call call : {Call::kOpen, Call::kRename}) {
    for (const int error : {EACCES, EPERM, EROFS, EBUSY, ENAMETOOLONG, ENOSPC}) {
      SCOPED_TRACE(std::string(call == Call::kOpen ? "create " : "rename ") + strerror(error));
      Put("Bio.ini", kStored);
      const ino_t before = Inode(File());
      BirthDateStore store = Changed(directory_, "01.02.1980");
      fault_injection::FailEvery(call, error, Temporary());
      EXPECT_FALSE(store.Save());
      EXPECT_EQ(Get("Bio.ini"), kStored);
      EXPECT_EQ(Inode(File()), before);
      EXPECT_EQ(Names(), "Bio.ini");
    }
  }
}

// Every step of a save in place failing in turn, with each errno a full disk, a quota or a
// broken disk gives, and the write cut short with the disk full after it: the user is told, and
// the file reads as the old date where the write failed (its old bytes are put back) and as the
// new one after it. A shorter date shows the blanks that cover the old bytes until the cut.
TEST_F(BirthDateSaveFaultsTest, EveryFailedStepInPlaceIsReportedAndLeavesADate) {
  // The calls on Bio.ini: it is opened to be read (1), then to be written (2); fsynced after the
  // write (1) and after the cut (2); closed after writing (1) and once the save is done (2).
  struct InPlaceStep : Step {
    bool shortWrite;
    const char* after;
  };
  const std::string kTypedShorter = "1.2.1980";
  const InPlaceStep kSteps[] = {
      {{"open", Call::kOpen, 2, File()}, false, "24.03.1975\r\n"},
      {{"write", Call::kWrite, 1, File()}, false, "24.03.1975\r\n"},
      {{"write cut short, then the rest", Call::kWrite, 2, File()}, true, "24.03.1975\r\n"},
      {{"fsync of the write", Call::kFsync, 1, File()}, false, "1.2.1980\r\n  "},
      {{"truncate", Call::kTruncate, 1, File()}, false, "1.2.1980\r\n  "},
      {{"fsync of the cut", Call::kFsync, 2, File()}, false, "1.2.1980\r\n"},
      {{"close", Call::kClose, 1, File()}, false, "1.2.1980\r\n"},
  };
  const std::pair<const char*, int> errors[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}};
  for (const InPlaceStep& step : kSteps) {
    for (const auto& [errorName, error] : errors) {
      SCOPED_TRACE(std::string(step.name) + " " + errorName);
      Put("Bio.ini", kStored);
      LinkTwice();
      BirthDateStore store = Changed(directory_, kTypedShorter);
      fault_injection::FailNth(step.call, step.nth, error, step.pathPart);
      if (step.shortWrite) {
        fault_injection::ShortenNthWrite(1, File());
      }
      EXPECT_FALSE(store.Save());
      EXPECT_EQ(fault_injection::Injected(), 1);
      EXPECT_EQ(Get("Bio.ini"), step.after);
      EXPECT_EQ(BirthDateItems(Get("Bio.ini")).back(),
                std::string(step.after).starts_with("24") ? "24.03.1975" : kTypedShorter);
      EXPECT_EQ(Names(), "Bio.ini, backup.ini");
      fault_injection::Disarm();
      ASSERT_EQ(unlink(Path("backup.ini").c_str()), 0);
    }
  }
}

// A write cut short that the rest then completes is no failure.
TEST_F(BirthDateSaveFaultsTest, AWriteCutShortIsCompleted) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "by rename");
    Put("Bio.ini", kStored);
    if (inPlace) {
      LinkTwice();
    }
    fault_injection::ShortenNthWrite(1, inPlace ? File() : Temporary());
    EXPECT_TRUE(WriteBirthDateFile(Directory(), "Bio.ini", "01.02.1980"));
    EXPECT_EQ(Get("Bio.ini"), "01.02.1980\r\n");
    EXPECT_EQ(Get("backup.ini"), inPlace ? "01.02.1980\r\n" : "<missing>");
    fault_injection::Disarm();
  }
}

// The early save after an accepted date is silent: where only a save in place would do, it
// fails and leaves the file as it was, and the exit, which tells the user, writes in place.
TEST_F(BirthDateSaveFaultsTest, OnlyTheExitWritesInPlace) {
  LinkTwice();
  BirthDateStore store = Changed(directory_, "01.02.1980");
  fault_injection::Record(directory_);
  EXPECT_FALSE(store.SaveAccepted());
  EXPECT_EQ(RecordedCalls(directory_),
            (std::vector<std::string>{"open <dir>/Bio.ini", "close <dir>/Bio.ini"}));
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(Get("backup.ini"), "01.02.1980\r\n");
  EXPECT_EQ(Names(), "Bio.ini, backup.ini");
}

// A failed save of an accepted date leaves the file as it was, and the exit saves the date.
TEST_F(BirthDateSaveFaultsTest, AFailedEarlySaveLeavesTheDateToTheExit) {
  BirthDateStore store = Changed(directory_, "01.02.1980");
  fault_injection::FailNth(Call::kWrite, 1, ENOSPC, Temporary());
  EXPECT_FALSE(store.SaveAccepted());
  EXPECT_EQ(Get("Bio.ini"), kStored);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(Get("Bio.ini"), "01.02.1980\r\n");
}

// A save in place of a text longer than the old one, failing after each number of bytes in
// turn: the disk full after them (ENOSPC, injected), and a file-size limit of that many bytes
// (RLIMIT_FSIZE, with SIGXFSZ ignored, as a shell's ulimit -f sets it). The save fails, and both
// names of the file hold the old bytes exactly, its length included.
TEST_F(BirthDateSaveFaultsTest, AWriteInPlaceThatFailsPartWayLeavesTheOldBytes) {
  const std::string old = "1.1.1970";
  const std::string typed = "01.02.1980";
  for (const bool limited : {false, true}) {
    for (std::size_t bytes = 0; bytes < typed.size() + 2; ++bytes) {
      SCOPED_TRACE((limited ? "a file-size limit of " : "the disk full after ") +
                   std::to_string(bytes) + " bytes");
      Put("Bio.ini", old);
      LinkTwice();
      BirthDateStore store = Changed(directory_, typed);
      if (limited) {
        EXPECT_EQ(
            InChild([&] {
              const rlimit limit{bytes, bytes};
              if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 2;
              }
              return store.Save() ? 1 : 0;
            }),
            0)
            << "1: the save says it succeeded; 2: no limit could be set";
      } else {
        if (bytes > 0) {
          fault_injection::ShortenNthWrite(1, File(), bytes);
        }
        fault_injection::FailNth(Call::kWrite, bytes > 0 ? 2 : 1, ENOSPC, File());
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(fault_injection::Injected(), 1);
        fault_injection::Disarm();
      }
      EXPECT_EQ(Get("Bio.ini"), old);
      EXPECT_EQ(Get("backup.ini"), old);
      ASSERT_EQ(unlink(Path("backup.ini").c_str()), 0);
    }
  }
}

}  // namespace
}  // namespace bio
