// Saving when the disk fails it. The file's save itself: a file system that cannot sync, or a
// directory that cannot be read, still saves; the calls as recorded show their order; another
// save squeezed in at the worst moments shows that no save removes a running one's file. Through
// the store: every step of a save (creating the temporary file, writing, syncing it, closing
// it, renaming it, opening and syncing the directory) made to fail with each errno a full disk,
// a quota, a broken disk or a size limit gives, for the real date and for a long text. Before
// the rename the old file stays byte for byte; after it the new file is named but not known to
// be durable; either way the save says it failed and no temporary file is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "birth_date/birth_date_file.h"
#include "birth_date/birth_date_store.h"
#include "tests/fault_injection/fault_injection.h"
#include "tests/support/scratch.h"

namespace bio {
namespace {

using fault_injection::Call;

const std::string kStored = "24.03.1975\r\n";

class BirthDateSaveFaultsTest : public testing::Test, protected Scratch {
 protected:
  void SetUp() override {
    Put("Bio.ini", kStored);
    char* real = realpath(directory_.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    real_ = real;
    std::free(real);
  }
  void TearDown() override {
    fault_injection::Disarm();
    fault_injection::Record("");
  }

  // The directory as the save names it, links resolved: the calls of a save there name it.
  std::string real_;
};

struct SyncCase {
  const char* name;
  Call call;
  int nth;  // among the save's calls of that kind in the directory
  int error;
};

// The save's calls in the directory: open the temporary file (1), then the directory (2); fsync
// the file (1), then the directory (2).
TEST_F(BirthDateSaveFaultsTest, SavesWhereASyncCannotBeDoneAsAsked) {
  const SyncCase kCases[] = {
      // A file system that cannot sync says so with EINVAL: there is nothing more to write.
      {"FileSyncEinval", Call::kFsync, 1, EINVAL},
      {"DirectorySyncEinval", Call::kFsync, 2, EINVAL},
      // A directory the process may not read is synced with its whole file system.
      {"DirectoryUnreadable", Call::kOpen, 2, EACCES},
  };
  for (const SyncCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Put("Bio.ini", kStored);
    fault_injection::FailNth(c.call, c.nth, c.error, real_);
    EXPECT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "01.02.1980"));
    EXPECT_EQ(fault_injection::Injected(), 1);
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
  static const char* const kNames[] = {"open", "write", "fsync", "close", "rename", "flock"};
  std::string text = std::string(kNames[static_cast<int>(call.call)]) + ' ' + shorten(call.path);
  if (!call.to.empty()) {
    text += " -> " + shorten(call.to);
  }
  return text;
}

// The order that makes a save durable: the file's data reaches the disk before its name, and
// the name before the save is reported done.
TEST_F(BirthDateSaveFaultsTest, TheDirectoryIsSyncedAfterTheRename) {
  fault_injection::Record(real_);
  ASSERT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "01.02.1980"));
  std::vector<std::string> calls;
  for (const fault_injection::Recorded& call : fault_injection::RecordedCalls()) {
    calls.push_back(Describe(call, real_));
  }
  const std::vector<std::string> expected = {
      "open <dir>/Bio.ini.save-XXXXXX",
      "flock <dir>/Bio.ini.save-XXXXXX",
      "write <dir>/Bio.ini.save-XXXXXX",
      "fsync <dir>/Bio.ini.save-XXXXXX",
      "close <dir>/Bio.ini.save-XXXXXX",
      "rename <dir>/Bio.ini.save-XXXXXX -> <dir>/Bio.ini",
      "open <dir>",
      "fsync <dir>",
      "close <dir>",
  };
  EXPECT_EQ(calls, expected);
}

// Another instance saving in the same directory removes the leftovers of saves that died. Run
// just before this save renames its file, it must find that file locked and leave it; run just
// before this save locks its new file, it may remove it, and this save then makes another.
TEST_F(BirthDateSaveFaultsTest, ASaveRunningMeanwhileNeverRemovesThisSavesFile) {
  for (const Call call : {Call::kRename, Call::kFlock}) {
    SCOPED_TRACE(call == Call::kRename ? "before the rename" : "before the lock");
    bool otherSaved = false;
    fault_injection::RunBefore(
        call, [&] { otherSaved = WriteBirthDateFile(directory_, "Bio.ini", "01.01.1970"); },
        real_ + "/Bio.ini.save-");
    EXPECT_TRUE(WriteBirthDateFile(directory_, "Bio.ini", "01.02.1980"));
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
  int nth;  // among the save's calls of that kind in the directory, as above
  bool afterRename;
};

TEST_F(BirthDateSaveFaultsTest, EveryFailedStepIsReportedAndLeavesOneWholeFile) {
  const Step kSteps[] = {
      {"open", Call::kOpen, 1, false},
      {"write", Call::kWrite, 1, false},
      {"fsync", Call::kFsync, 1, false},
      {"close", Call::kClose, 1, false},
      {"rename", Call::kRename, 1, false},
      {"open of the directory", Call::kOpen, 2, true},
      {"fsync of the directory", Call::kFsync, 2, true},
  };
  const std::pair<const char*, int> errors[] = {
      {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EFBIG", EFBIG}};
  const std::pair<const char*, std::string> texts[] = {
      {"the real date", "01.02.1980"}, {"60000 characters", std::string(60000, '1')}};
  for (const Step& step : kSteps) {
    for (const auto& [errorName, error] : errors) {
      for (const auto& [textName, text] : texts) {
        SCOPED_TRACE(std::string(step.name) + " " + errorName + ", " + textName);
        Put("Bio.ini", kStored);
        BirthDateStore store = Changed(directory_, text);
        fault_injection::FailNth(step.call, step.nth, error, real_);
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(fault_injection::Injected(), 1);
        EXPECT_TRUE(store.Failed());
        EXPECT_EQ(Get("Bio.ini"), step.afterRename ? text + "\r\n" : kStored);
        EXPECT_EQ(Names(), "Bio.ini");
      }
    }
  }
}

// A failed save of an accepted date is the store's to remember; the next save that succeeds
// clears it.
TEST_F(BirthDateSaveFaultsTest, AFailedEarlySaveIsRememberedUntilASaveSucceeds) {
  BirthDateStore store = Changed(directory_, "01.02.1980");
  fault_injection::FailNth(Call::kWrite, 1, ENOSPC, real_);
  EXPECT_FALSE(store.SaveAccepted());
  EXPECT_TRUE(store.Failed());
  EXPECT_EQ(Get("Bio.ini"), kStored);
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.Failed());
  EXPECT_EQ(Get("Bio.ini"), "01.02.1980\r\n");
}

}  // namespace
}  // namespace bio
