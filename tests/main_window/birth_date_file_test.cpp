// Reading the birth-date file's items, and the file itself on a real file system.
#include "main_window/birth_date_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <vector>

#include "main_window/birth_date_items.h"

namespace bio {
namespace {

using Items = std::vector<std::string>;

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
      {"BlanksAround", " 24.03.1975 \t\r\n", {"24.03.1975"}},
      {"BlankInside", "24. 03.1975", {"24. 03.1975"}},
      {"Quoted", "\"24.03.1975\"\r\n", {"24.03.1975"}},
      {"QuotedWithComma", "\"a, b\",c", {"a, b", "c"}},
      {"UnclosedQuote", "\"24.03", {"24.03"}},
      {"EmptyLinesAndItemsSkipped", "\r\n\r\n24.03.1975\r\n\r\n,,\n", {"24.03.1975"}},
      {"OnlyCommas", ",,,,", {}},
      {"BytesPassUnchanged", std::string("\xe4\x00x\xff", 4), {std::string("\xe4\x00x\xff", 4)}},
  };
  for (const ItemsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BirthDateItems(c.contents), c.items);
  }
}

class BirthDateFileTest : public testing::Test {
 protected:
  void Put(const QString& name, const QByteArray& contents) {
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
  QByteArray Get(const QString& name) {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QStringList Names() {
    return dir_.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir temporary_;
  QDir dir_{temporary_.path()};
};

TEST_F(BirthDateFileTest, NoFileReadsAsNothing) {
  EXPECT_FALSE(ReadBirthDateFile(dir_));
}

TEST_F(BirthDateFileTest, FindsTheFileWhateverTheCaseOfItsName) {
  Put("BIO.INI", "24.03.1975\r\n");
  EXPECT_EQ(ReadBirthDateFile(dir_), QByteArray("24.03.1975\r\n"));
  ASSERT_TRUE(WriteBirthDateFile(dir_, "01.02.1980"));
  EXPECT_EQ(Names(), QStringList{"BIO.INI"});
  EXPECT_EQ(Get("BIO.INI"), "01.02.1980\r\n");
}

TEST_F(BirthDateFileTest, WritesBio_iniWithCrLfByteForByte) {
  const QByteArray text("x\xe4\xff 1.1.1900", 12);
  ASSERT_TRUE(WriteBirthDateFile(dir_, text));
  EXPECT_EQ(Names(), QStringList{"Bio.ini"});
  EXPECT_EQ(Get("Bio.ini"), text + "\r\n");
}

TEST_F(BirthDateFileTest, TwoSpellingsBecomeOne) {
  Put("bio.ini", "01.01.1970\r\n");
  Put("Bio.ini", "02.02.1980\r\n");
  EXPECT_EQ(ReadBirthDateFile(dir_), QByteArray("02.02.1980\r\n"));
  ASSERT_TRUE(WriteBirthDateFile(dir_, "03.03.1990"));
  EXPECT_EQ(Names(), QStringList{"Bio.ini"});
  EXPECT_EQ(Get("Bio.ini"), "03.03.1990\r\n");
}

TEST_F(BirthDateFileTest, ADirectoryOfThatNameIsNoFileAndBlocksTheSave) {
  ASSERT_TRUE(dir_.mkdir("Bio.ini"));
  EXPECT_FALSE(ReadBirthDateFile(dir_));
  EXPECT_FALSE(WriteBirthDateFile(dir_, "24.03.1975"));
}

// A disk that fills during the save: the size limit makes writing fail half-way, as ENOSPC would.
TEST_F(BirthDateFileTest, AFailedSaveLeavesTheOldFileWhole) {
  Put("Bio.ini", "24.03.1975\r\n");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteBirthDateFile(dir_, QByteArray(100000, '1'));
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Get("Bio.ini"), "24.03.1975\r\n");
  EXPECT_EQ(Names(), QStringList{"Bio.ini"});
}

}  // namespace
}  // namespace bio
