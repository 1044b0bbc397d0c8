// Saving when the disk fails it, through the real window: a failed save of a date as it is
// typed shows nothing, and the exit's save tells the user when it fails too; once on a file
// system that is really full, and once in a shared directory where another user planted the
// file's name as a link to a file of the user's; and a folder removed while the program runs,
// which the message names as the user knew it. Each time the old file stays byte for byte unless
// a later save succeeded, the window closes, and no temporary file is left behind. Every step and
// errno is failed at the store (birth_date_save_faults_test.cpp).
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <memory>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/fault_injection/fault_injection.h"
#include "tests/support/child_process.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {

using fault_injection::Call;

const QByteArray kStored("24.03.1975\r\n");

class BirthDateFaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void onlyTheExitTellsOfAFailedSave_data();
  void onlyTheExitTellsOfAFailedSave();
  void aFullFileSystemKeepsTheOldFile();
  void aLinkPlantedInASharedDirectoryIsRefused();
  void aRemovedFolderIsNamedAsTheUserKnewIt();

 private:
  QStringList MessageTexts() const { return fixture_->services.MessageTexts(); }

  std::unique_ptr<WindowFixture> fixture_;
};

const QString kNotSaved =
    QStringLiteral("Das Geburtsdatum konnte nicht in der Datei „%1“ gespeichert werden.");

void BirthDateFaultsTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
}

void BirthDateFaultsTest::cleanup() {
  fault_injection::Disarm();
  fixture_.reset();
}

void BirthDateFaultsTest::onlyTheExitTellsOfAFailedSave_data() {
  QTest::addColumn<Call>("call");
  QTest::addColumn<int>("error");
  QTest::addColumn<bool>("every");  // every such call fails, or only the first
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("afterExit");
  QTest::addColumn<bool>("told");

  const QString date = QStringLiteral("01.02.1980");
  const QByteArray saved("01.02.1980\r\n");
  QTest::newRow("every rename fails: EIO")
      << Call::kRename << EIO << true << date << kStored << true;
  QTest::newRow("every close fails: EIO") << Call::kClose << EIO << true << date << kStored << true;
  QTest::newRow("the typed date's write fails, the exit's succeeds: ENOSPC")
      << Call::kWrite << ENOSPC << false << date << saved << false;
  // No date, so nothing is saved as it is typed: the exit's save alone fails.
  QTest::newRow("60000 characters, the exit's open fails: EDQUOT")
      << Call::kOpen << EDQUOT << false << QString(60000, QLatin1Char('1')) << kStored << true;
}

void BirthDateFaultsTest::onlyTheExitTellsOfAFailedSave() {
  QFETCH(Call, call);
  QFETCH(int, error);
  QFETCH(bool, every);
  QFETCH(QString, text);
  QFETCH(QByteArray, afterExit);
  QFETCH(bool, told);
  {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kStored), kStored.size());
  }
  FrmBio window(fixture_->services);
  window.Show();
  // The calls on the saves' temporary files, not the test's own reading of the file.
  const std::string temporary = "Bio.ini.save-";
  if (every) {
    fault_injection::FailEvery(call, error, temporary);
  } else {
    fault_injection::FailNth(call, 1, error, temporary);
  }
  window.findChild<TextBox*>(QStringLiteral("Text1"))->SetText(text);
  QCOMPARE(StoredBirthDateBytes(), kStored);
  // A long text is no date: Compute's message is not what is tested here.
  fixture_->services.messages.clear();

  window.close();
  QVERIFY(!window.isVisible());
  QVERIFY(fault_injection::Injected() > 0);
  QCOMPARE(StoredBirthDateBytes(), afterExit);
  QCOMPARE(MessageTexts(),
           told ? QStringList{kNotSaved.arg(QDir::current().filePath(QStringLiteral("Bio.ini")))}
                : QStringList{});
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
  FrmBio window(fixture_->services);
  window.Show();
  window.findChild<TextBox*>(QStringLiteral("Text1"))->SetText(QStringLiteral("01.02.1980"));
  QVERIFY(fixture_->services.messages.isEmpty());
  window.close();
  QCOMPARE(StoredBirthDateBytes(), kStored);
  QCOMPARE(fixture_->services.messages.size(), 1);
  QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
           (QStringList{QStringLiteral("Bio.ini"), QStringLiteral("filler")}));
  QVERIFY(QDir::setCurrent(fixture_->Directory()));
}

// The working directory sticky and open to everyone, like /tmp; Bio.ini there a link that the
// user nobody made to a file of the user's. Nothing is read through it or written through it,
// and the exit says the date was not saved. Giving the link to nobody needs root.
void BirthDateFaultsTest::aLinkPlantedInASharedDirectoryIsRefused() {
  if (geteuid() != 0) {
    QSKIP("giving a link to the user nobody (chown -h) needs root");
  }
  QVERIFY(QDir().mkdir(QStringLiteral("home")));
  const QString victim = QDir(QStringLiteral("home")).absoluteFilePath(QStringLiteral("victim"));
  {
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kStored), kStored.size());
  }
  QCOMPARE(symlink(victim.toLocal8Bit().constData(), "Bio.ini"), 0);
  QCOMPARE(lchown("Bio.ini", NobodyUid(), NogroupGid()), 0);
  QCOMPARE(chmod(".", 01777), 0);

  FrmBio window(fixture_->services);
  window.Show();
  auto* text1 = window.findChild<TextBox*>(QStringLiteral("Text1"));
  QCOMPARE(text1->Text(), QStringLiteral("01.01.1900"));
  text1->SetText(QStringLiteral("01.02.1980"));
  QVERIFY(fixture_->services.messages.isEmpty());
  window.close();
  QVERIFY(!window.isVisible());
  QCOMPARE(MessageTexts(),
           QStringList{kNotSaved.arg(QDir::current().filePath(QStringLiteral("Bio.ini")))});
  QFile file(victim);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), kStored);
  struct stat status {};
  QCOMPARE(lstat("Bio.ini", &status), 0);
  QVERIFY(S_ISLNK(status.st_mode));
  QCOMPARE(status.st_uid, NobodyUid());
  QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
           (QStringList{QStringLiteral("Bio.ini"), QStringLiteral("home")}));
}

// The folder the program was started in, removed while it runs: the exit's message says that
// the folder no longer exists and names it by the path it had, without the kernel's
// " (deleted)", titled as every message.
void BirthDateFaultsTest::aRemovedFolderIsNamedAsTheUserKnewIt() {
  QVERIFY(QDir().mkdir(QStringLiteral("Geburtstage")));
  const QString folder = QDir(QStringLiteral("Geburtstage")).absolutePath();
  QVERIFY(QDir::setCurrent(folder));
  FrmBio window(fixture_->services);
  window.Show();
  QVERIFY(QDir::setCurrent(fixture_->Directory()));
  QVERIFY(QDir().rmdir(QStringLiteral("Geburtstage")));
  window.findChild<TextBox*>(QStringLiteral("Text1"))->SetText(QStringLiteral("01.02.1980"));
  QVERIFY(fixture_->services.messages.isEmpty());
  window.close();
  QVERIFY(!window.isVisible());
  QCOMPARE(MessageTexts(),
           QStringList{QStringLiteral("Das Geburtsdatum konnte nicht gespeichert werden: Der "
                                      "Ordner „%1“ existiert nicht mehr.")
                           .arg(folder)});
  QCOMPARE(fixture_->services.messages.front().title, QStringLiteral("Bio-Fehlernachricht !"));
  QVERIFY(!QDir(folder).exists());
}

}  // namespace bio

BIO_QTEST(bio::BirthDateFaultsTest)

#include "birth_date_faults_test.moc"
