// The exit sequence when the disk fails it: every step of saving (creating the temporary file,
// writing, syncing, renaming) made to fail with each errno a full disk, a quota, a broken disk
// or a size limit gives, for the real date and for a long text; and once on a file system that
// is really full. Each time the old file stays byte for byte, the user is told, the window
// closes, and no temporary file is left behind.
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <functional>
#include <memory>

#include "main_window/frm_bio.h"
#include "model/date_text.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "tests/bio_qtest_main.h"
#include "tests/fault_injection/fault_injection.h"

namespace bio {

using fault_injection::Call;

const QByteArray kStored("24.03.1975\r\n");

class BirthDateFaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyFailedStepKeepsTheOldFile_data();
  void everyFailedStepKeepsTheOldFile();
  void aFullFileSystemKeepsTheOldFile();

 private:
  // Starts the program over a stored date, sets Text1 to `text`, runs `beforeExit`, and ends it.
  void StartChangeAndExit(const QString& text, const std::function<void()>& beforeExit = {});
  void ExpectOldFileAndMessage() const;

  std::unique_ptr<QTemporaryDir> directory_;
  QString previousDirectory_;
  QStringList messages_;
};

void BirthDateFaultsTest::init() {
  directory_ = std::make_unique<QTemporaryDir>();
  previousDirectory_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(directory_->path()));
  ReplaceTodayForTests([] { return DayNumberOf("13.12.2026"); });
  messages_.clear();
  ReplaceMessageBoxForTests(
      [this](const QString&, const QString& text) { messages_.append(text); });
}

void BirthDateFaultsTest::cleanup() {
  fault_injection::Disarm();
  ReplaceMessageBoxForTests({});
  ReplaceTodayForTests({});
  QDir::setCurrent(previousDirectory_);
  directory_.reset();
}

void BirthDateFaultsTest::StartChangeAndExit(const QString& text,
                                             const std::function<void()>& beforeExit) {
  FrmBio window;
  window.Show();
  window.findChild<TextBox*>(QStringLiteral("Text1"))->SetText(text);
  messages_.clear();  // a long text is no date: Compute's message is not what is tested here
  if (beforeExit) {
    beforeExit();
  }
  window.close();
  QVERIFY(!window.isVisible());
}

void BirthDateFaultsTest::ExpectOldFileAndMessage() const {
  QFile file(QStringLiteral("Bio.ini"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), kStored);
  QCOMPARE(messages_.size(), 1);
  QVERIFY(messages_[0].startsWith(QStringLiteral("Das Geburtsdatum konnte nicht")));
}

void BirthDateFaultsTest::everyFailedStepKeepsTheOldFile_data() {
  QTest::addColumn<Call>("call");
  QTest::addColumn<int>("error");
  QTest::addColumn<QString>("text");
  const std::pair<const char*, Call> steps[] = {{"open", Call::kOpen},
                                                {"write", Call::kWrite},
                                                {"fsync", Call::kFsync},
                                                {"rename", Call::kRename}};
  const std::pair<const char*, int> errors[] = {
      {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EFBIG", EFBIG}};
  const std::pair<const char*, QString> texts[] = {
      {"the real date", QStringLiteral("01.02.1980")},
      {"60000 characters", QString(60000, QLatin1Char('1'))}};
  for (const auto& [stepName, call] : steps) {
    for (const auto& [errorName, error] : errors) {
      for (const auto& [textName, text] : texts) {
        QTest::addRow("%s %s, %s", stepName, errorName, textName) << call << error << text;
      }
    }
  }
}

void BirthDateFaultsTest::everyFailedStepKeepsTheOldFile() {
  QFETCH(Call, call);
  QFETCH(int, error);
  QFETCH(QString, text);
  {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kStored), kStored.size());
  }
  StartChangeAndExit(text, [&] { fault_injection::FailNth(call, 1, error); });
  QCOMPARE(fault_injection::Injected(), 1);
  ExpectOldFileAndMessage();
  QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Bio.ini")});
}

// A small file system of its own, filled to the last byte; mounting it needs root.
void BirthDateFaultsTest::aFullFileSystemKeepsTheOldFile() {
  QVERIFY(QDir().mkdir(QStringLiteral("full")));
  const QByteArray mountPoint = QDir(QStringLiteral("full")).absolutePath().toLocal8Bit();
  if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
    QSKIP(qPrintable(QStringLiteral("mounting a small file system needs root (%1)")
                         .arg(QString::fromLocal8Bit(strerror(errno)))));
  }
  struct Unmount {
    QByteArray path;
    ~Unmount() { umount2(path.constData(), MNT_DETACH); }
  } unmount{mountPoint};
  QVERIFY(QDir::setCurrent(QString::fromLocal8Bit(mountPoint)));
  {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kStored), kStored.size());
  }
  {
    QFile filler(QStringLiteral("filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
  }
  StartChangeAndExit(QStringLiteral("01.02.1980"));
  ExpectOldFileAndMessage();
  QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
           (QStringList{QStringLiteral("Bio.ini"), QStringLiteral("filler")}));
  QVERIFY(QDir::setCurrent(directory_->path()));
}

}  // namespace bio

BIO_QTEST_MAIN(bio::BirthDateFaultsTest)

#include "birth_date_faults_test.moc"
