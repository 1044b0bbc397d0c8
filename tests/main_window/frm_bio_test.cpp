// The main window driven as a user drives it: real widgets on the offscreen platform, real key
// and mouse events, real files in a temporary working directory. Today is pinned to 13.12.2026,
// the locale to German, and message boxes are recorded instead of shown.
#include "main_window/frm_bio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "birth_date/birth_date_file.h"
#include "forms/controls.h"
#include "model/date_text.h"
#include "services/application.h"
#include "tests/support/glyph_checks.h"
#include "tests/support/recording_surface.h"
#include "tests/support/test_main.h"
#include "tests/support/text_events.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

const QString kInvalid = QStringLiteral("Falsche Datumsangabe in den Eingabefeldern !");
const QString kNotLater = QStringLiteral("Datum muß größer als Geburtsdatum sein !");

}  // namespace

class FrmBioTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startWithoutFile();
  void valuesDrawTheLocalesSeparator();
  void startWithStoredFile_data();
  void startWithStoredFile();
  void hostileFileIsReadWithoutHarm_data();
  void hostileFileIsReadWithoutHarm();
  void datesAtTheEndsOfTheRange_data();
  void datesAtTheEndsOfTheRange();
  void typingIsFilteredAndComputesAtTenCharacters_data();
  void typingIsFilteredAndComputesAtTenCharacters();
  void clipboardKeysBringNothingIn();
  void deadKeysBringOnlyWhatTheFilterAllows_data();
  void deadKeysBringOnlyWhatTheFilterAllows();
  void aTypedDateIsToldOnceForEachKey();
  void everyAcceptedBirthDateIsSavedAtOnce_data();
  void everyAcceptedBirthDateIsSavedAtOnce();
  void computeSavesNothingTheNextStartWouldShow();
  void dayStepsAndTodayButton();
  void dayStepOnATextThatIsNoDate();
  void dayStepStopsAtTheLastDate();
  void colourToggleRedrawsInTheOtherScheme();
  void titleHints_data();
  void titleHints();
  void accessKeysAndFocus();
  void pictureFitsTheWindow_data();
  void pictureFitsTheWindow();
  void printsTheChartIntoAPdf();
  void printingIgnoresTheScreensColours();
  void printingWithoutAPrinterTellsTheUser();
  void infoAndCalendarOpenOnceAndCloseWithTheProgram();
  void theDayTurnsWhileTheProgramIsOpen_data();
  void theDayTurnsWhileTheProgramIsOpen();
  void unreadableFileCountsAsNone();
  void fileThatCannotBeReadIsKeptUnlessTheUserChoseADate_data();
  void fileThatCannotBeReadIsKeptUnlessTheUserChoseADate();
  void otherSpellingsAreNeverDeleted();
  void exitSavesTheBirthDate();
  void exitTellsWhenTheBirthDateCannotBeSaved();

 private:
  void Start(const QByteArray* fileContents = nullptr);
  template <class T>
  T* Child(const char* name) const {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(child);
    return child;
  }
  QStringList MessageTexts() const;
  QColor PicturePixel(int x, int y) const;
  bool PictureShows(QRgb color) const;

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void FrmBioTest::init() {
  fixture_ = std::make_unique<WindowFixture>();
}

void FrmBioTest::cleanup() {
  window_.reset();
  fixture_.reset();
}

void FrmBioTest::Start(const QByteArray* fileContents) {
  if (fileContents) {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*fileContents);
  }
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

QStringList FrmBioTest::MessageTexts() const {
  return fixture_->services.MessageTexts();
}

QColor FrmBioTest::PicturePixel(int x, int y) const {
  return Shown(*Child<PictureBox>("Picture1")).pixelColor(x, y);
}

bool FrmBioTest::PictureShows(QRgb color) const {
  const QImage image = Shown(*Child<PictureBox>("Picture1")).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qRed(line[x]) == qRed(color) && qGreen(line[x]) == qGreen(color) &&
          qBlue(line[x]) == qBlue(color)) {
        return true;
      }
    }
  }
  return false;
}

void FrmBioTest::startWithoutFile() {
  Start();
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: 01.01.1900"));
  QCOMPARE(Child<TextBox>("Text1")->Text(), QStringLiteral("01.01.1900"));
  QCOMPARE(Child<TextBox>("Text2")->Text(), QStringLiteral("13.12.2026"));
  QVERIFY(Child<Button>("Command8")->isHidden());
  QVERIFY(Child<Button>("Command1")->isHidden());
  QVERIFY(Child<Button>("Command3")->isHidden());
  QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("46367 Tage;"));
  QVERIFY(Child<Label>("Label6")->Caption().startsWith(QStringLiteral("Körper  ")));
  QVERIFY(Child<Label>("Label6")->Caption().contains(QLatin1Char(',')));
  QCOMPARE(PicturePixel(1, 1), QColor(Qt::black));
  QVERIFY(fixture_->services.messages.isEmpty());
  // Centred on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY(qAbs(window_->x() + window_->width() / 2 - screen.width() / 2) <= 8);
}

// Label6's values carry the locale's decimal separator; one the Times face lacks (U+066B under
// Egyptian Arabic) is drawn by a fallback face rather than as a box or a blank. A separator the
// face has searches no other face.
void FrmBioTest::valuesDrawTheLocalesSeparator() {
  Start();
  QFont values = Child<Label>("Label6")->font();
  QVERIFY(values.styleStrategy() & QFont::NoFontMerging);
  window_.reset();

  QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
  Start();
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString caption = Child<Label>("Label6")->Caption();
  QVERIFY(caption.contains(QChar(0x066B)));
  QCOMPARE(UndrawnCharacters(caption, Child<Label>("Label6")->font()), QString());
  // The face alone draws the separator as a box: the fault this guards against.
  QVERIFY(UndrawnCharacters(caption, values).contains(QChar(0x066B)));
}

void FrmBioTest::startWithStoredFile_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<QString>("birth");
  QTest::addColumn<QString>("dayCount");
  QTest::addColumn<QStringList>("messages");

  QTest::newRow("stored date") << QByteArray("24.03.1975\r\n") << "24.03.1975"
                               << "18892 Tage;" << QStringList{};
  QTest::newRow("saved by an editor with a byte-order mark") << QByteArray(
                                                                    "\xEF\xBB\xBF"
                                                                    "24.03.1975\r\n")
                                                             << "24.03.1975"
                                                             << "18892 Tage;" << QStringList{};
  QTest::newRow("empty file") << QByteArray() << "01.01.1900"
                              << "46367 Tage;" << QStringList{};
  QTest::newRow("two lines, the last stays")
      << QByteArray("01.01.1970\r\n24.03.1975\r\n") << "24.03.1975"
      << "18892 Tage;" << QStringList{};
  QTest::newRow("eight characters, computed at the end") << QByteArray("1.2.1970\r\n") << "1.2.1970"
                                                         << "20769 Tage;" << QStringList{};
  QTest::newRow("later than today: refused twice")
      << QByteArray("01.01.2030\r\n") << "01.01.2030"
      << "46367 Tage;" << QStringList{kNotLater, kNotLater};
  QTest::newRow("no date") << QByteArray("Geburt") << "Geburt"
                           << "46367 Tage;" << QStringList{kInvalid};
  QTest::newRow("no date, ten characters: refused twice")
      << QByteArray("Geburtstag") << "Geburtstag"
      << "46367 Tage;" << QStringList{kInvalid, kInvalid};
}

void FrmBioTest::startWithStoredFile() {
  QFETCH(QByteArray, contents);
  QFETCH(QString, birth);
  QFETCH(QString, dayCount);
  QFETCH(QStringList, messages);
  Start(&contents);
  QCOMPARE(StoredBirthDateBytes(), contents);  // loading is no change and saves nothing
  QCOMPARE(Child<TextBox>("Text1")->Text(), birth);
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: ") + birth);
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QCOMPARE(MessageTexts(), messages);
  for (const TestServices::Message& message : fixture_->services.messages) {
    QCOMPARE(message.title, QStringLiteral("Bio-Fehlernachricht !"));
    QVERIFY2(!message.windowShown, "refused during Load, before the window is shown");
  }
}

// Whatever the file holds, the program starts and shows it as text; an exit with nothing typed
// leaves the file byte for byte. A file saved as UTF-16 with its mark is read as text.
void FrmBioTest::hostileFileIsReadWithoutHarm_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<QByteArray>("birth");  // what Text1 shows, as the file's bytes
  QTest::addColumn<int>("messages");

  QByteArray binary;
  for (int i = 0; i < 256; ++i) {
    binary.append(static_cast<char>(i));
  }
  QTest::newRow("binary") << binary << binary.mid(45) << 1;  // the last item after a comma
  QTest::newRow("NUL bytes") << QByteArray("24.03\0.1975", 11) << QByteArray("24.03\0.1975", 11)
                             << 1;
  const QByteArray longest(static_cast<qsizetype>(kMaxBirthDateFileSize) - 2, '7');
  QTest::newRow("the longest line read") << longest + "\r\n" << longest << 1;
  QTest::newRow("only commas") << QByteArray(",,,,,,") << QByteArray("01.01.1900") << 0;
  QTest::newRow("only blank lines")
      << QByteArray("\r\n\r\n \r\n\n") << QByteArray("01.01.1900") << 0;
  QTest::newRow("double quotes") << QByteArray("\"24.03.1975\"\r\n") << QByteArray("24.03.1975")
                                 << 0;
  QTest::newRow("a lone quote") << QByteArray("\"") << QByteArray("01.01.1900") << 0;
  // As a Windows editor saves "Unicode" text.
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  QTest::newRow("UTF-16 LE") << QByteArray(utf16(QStringLiteral("24.03.1975\r\n")))
                             << QByteArray("24.03.1975") << 0;
}

void FrmBioTest::hostileFileIsReadWithoutHarm() {
  QFETCH(QByteArray, contents);
  QFETCH(QByteArray, birth);
  QFETCH(int, messages);
  Start(&contents);
  QCOMPARE(Child<TextBox>("Text1")->Text().toLatin1(), birth);
  QCOMPARE(fixture_->services.messages.size(), messages);
  window_->close();
  QFile file(QStringLiteral("Bio.ini"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), contents);
}

void FrmBioTest::datesAtTheEndsOfTheRange_data() {
  QTest::addColumn<QString>("birth");
  QTest::addColumn<QString>("target");
  QTest::addColumn<QString>("dayCount");
  QTest::newRow("first day") << "01.01.0001"
                             << "02.01.0001"
                             << "1 Tage;";
  QTest::newRow("last day") << "30.12.9999"
                            << "31.12.9999"
                            << "1 Tage;";
  QTest::newRow("whole range") << "01.01.0001"
                               << "31.12.9999"
                               << "3652058 Tage;";
}

void FrmBioTest::datesAtTheEndsOfTheRange() {
  QFETCH(QString, birth);
  QFETCH(QString, target);
  QFETCH(QString, dayCount);
  Start();
  Child<TextBox>("Text2")->SetText(QStringLiteral("31.12.9999"));  // later than any birth
  Child<TextBox>("Text1")->SetText(birth);
  Child<TextBox>("Text2")->SetText(target);
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QVERIFY(fixture_->services.messages.isEmpty());
  // Stepping beyond either end keeps the last date there is.
  for (const char* step : {"Command9", "Command9", "Command10", "Command10", "Command10"}) {
    QTest::mouseClick(Child<Button>(step), Qt::LeftButton);
  }
  QVERIFY(IsDateText(Child<TextBox>("Text2")->Text().toStdString()));
  // The chart of these dates, whose labels run beyond the supported days, draws at any size: in
  // a huge window it fills the picture (the zero axis crosses its middle), and a window too
  // small for the fit leaves the picture as it was.
  auto* picture1 = Child<PictureBox>("Picture1");
  const qsizetype messages = fixture_->services.messages.size();
  SetOuterSize(*window_, 60000, 60000);
  QCoreApplication::processEvents();
  QCOMPARE(picture1->size(), QSize((60000 - 315) / 15, (60000 - 1845) / 15));
  const QImage huge = Shown(*picture1);
  const int axis = huge.height() / 2 - qRound(50 / 15.0 * huge.devicePixelRatio());
  QCOMPARE(huge.pixelColor(1, axis), QColor(128, 128, 128));
  SetOuterSize(*window_, 10, 10);
  QCoreApplication::processEvents();
  QCOMPARE(picture1->size(), QSize((60000 - 315) / 15, (60000 - 1845) / 15));
  QCOMPARE(fixture_->services.messages.size(), messages);
}

// A date that Compute accepts is saved as soon as it is complete; one it refuses, or an
// incomplete one, is not.
void FrmBioTest::typingIsFilteredAndComputesAtTenCharacters_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("dayCount");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QByteArray>("stored");  // the birth-date file before the exit

  const QByteArray saved("24.03.1975\r\n");
  const QByteArray none("<missing>");
  QTest::newRow("a date") << "24.03.1975"
                          << "24.03.1975"
                          << "18892 Tage;" << QStringList{} << saved;
  QTest::newRow("no such day") << "31.04.1999"
                               << "31.04.1999"
                               << "46367 Tage;" << QStringList{kInvalid} << none;
  QTest::newRow("later than the target date") << "01.01.2030"
                                              << "01.01.2030"
                                              << "46367 Tage;" << QStringList{kNotLater} << none;
  QTest::newRow("eight characters wait") << "1.1.1970"
                                         << "1.1.1970"
                                         << "46367 Tage;" << QStringList{} << none;
  QTest::newRow("letters and signs refused") << "24a.03b.-1975 "
                                             << "24.03.1975"
                                             << "18892 Tage;" << QStringList{} << saved;
  QTest::newRow("eleventh character refused") << "24.03.19751"
                                              << "24.03.1975"
                                              << "18892 Tage;" << QStringList{} << saved;
}

void FrmBioTest::typingIsFilteredAndComputesAtTenCharacters() {
  QFETCH(QString, typed);
  QFETCH(QString, text);
  QFETCH(QString, dayCount);
  QFETCH(QStringList, messages);
  QFETCH(QByteArray, stored);
  Start();
  auto* text1 = Child<TextBox>("Text1");
  text1->setFocus();
  text1->selectAll();
  QTest::keyClick(text1, Qt::Key_Backspace);
  QCOMPARE(text1->Text(), QString());
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: "));
  QTest::keyClicks(text1, typed);
  QCOMPARE(text1->Text(), text);
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: ") + text);
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QCOMPARE(MessageTexts(), messages);
  QCOMPARE(StoredBirthDateBytes(), stored);
}

void FrmBioTest::clipboardKeysBringNothingIn() {
  Start();
  QGuiApplication::clipboard()->setText(QStringLiteral("24.03.1975"));
  auto* text2 = Child<TextBox>("Text2");
  text2->setFocus();
  QTest::keyClick(text2, Qt::Key_End);
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(text2, Qt::Key_Backspace);
  }
  QTest::keyClick(text2, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(text2, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(text2, Qt::Key_Return);
  QCOMPARE(text2->Text(), QStringLiteral("13.12."));
  // Ctrl+Z would bring back the deleted year.
  QTest::keyClick(text2, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(text2->Text(), QStringLiteral("13.12."));
  QTest::keyClicks(text2, QStringLiteral("2026"));
  QCOMPARE(text2->Text(), QStringLiteral("13.12.2026"));
  QVERIFY(Child<Button>("Command8")->isHidden());
}

namespace {

// Types into the focused date box, as a German keyboard does: each character of `keys` as a key,
// except the composed characters in brackets, which Qt's compose support commits as an input
// method does ("[é]" for acute then e).
void TypeOnGermanKeyboard(TextBox* box, const QString& keys) {
  bool composed = false;
  for (const QChar key : keys) {
    if (key == u'[' || key == u']') {
      composed = key == u'[';
    } else if (composed) {
      QInputMethodEvent commit;
      commit.setCommitString(key);
      QApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    } else {
      QTest::keyClick(box, key.toLatin1());
    }
  }
}

}  // namespace

// A dead key and the key after it make one character. The date boxes refuse every composed
// character: the box, the title, Compute and the stored date agree on what the box shows.
void FrmBioTest::deadKeysBringOnlyWhatTheFilterAllows_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("dayCount");
  QTest::addColumn<QByteArray>("stored");  // the birth-date file after the exit
  QTest::newRow("Geburtstag: ´e ^1 `a") << "Text1"
                                        << "[é][¹][à]24.03.1[é]97[¹]5[à]"
                                        << "24.03.1975"
                                        << "18892 Tage;" << QByteArray("24.03.1975\r\n");
  QTest::newRow("Geburtstag: ^2 as the tenth character")
      << "Text1"
      << "24.03.197[²]"
      << "24.03.197"
      << "46367 Tage;" << QByteArray("24.03.197\r\n");
  QTest::newRow("Berechne für Datum: ^2 as the tenth character")
      << "Text2"
      << "12.12.202[²]"
      << "12.12.202"
      << "46367 Tage;" << QByteArray("01.01.1900\r\n");
}

void FrmBioTest::deadKeysBringOnlyWhatTheFilterAllows() {
  QFETCH(QString, box);
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QFETCH(QString, dayCount);
  QFETCH(QByteArray, stored);
  Start();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  auto* date = Child<TextBox>(box.toLatin1().constData());
  date->setFocus();
  date->selectAll();
  QTest::keyClick(date, Qt::Key_Backspace);
  TypeOnGermanKeyboard(date, keys);
  QCOMPARE(date->Text(), text);
  QCOMPARE(date->displayText(), text);
  const QString birth = Child<TextBox>("Text1")->Text();
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: ") + birth);
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QVERIFY(fixture_->services.messages.isEmpty());
  window_->close();
  QCOMPARE(StoredBirthDateBytes(), stored);
}

// What a screen reader hears while a date is typed into "Geburtstag": each key once, as the
// character inserted, never the box's whole text again.
void FrmBioTest::aTypedDateIsToldOnceForEachKey() {
  Start();
  auto* text1 = Child<TextBox>("Text1");
  text1->setFocus();
  text1->selectAll();
  QTest::keyClick(text1, Qt::Key_Backspace);
  const TextEvents heard;
  QTest::keyClicks(text1, QStringLiteral("24121985"));
  QStringList told;
  for (int i = 0; i < 8; ++i) {
    told << QStringLiteral("insert %1 %2").arg(i).arg(QStringLiteral("24121985")[i]);
  }
  QCOMPARE(heard.Of(text1), told);
  QCOMPARE(text1->Text(), QStringLiteral("24121985"));
}

// A birth date Compute refuses (the target date lies before it) or never saw (eight characters)
// is saved as soon as a later Compute accepts it, whatever ran that Compute.
void FrmBioTest::everyAcceptedBirthDateIsSavedAtOnce_data() {
  QTest::addColumn<QString>("target");  // typed into Text2 first
  QTest::addColumn<QString>("birth");   // then typed into Text1
  QTest::addColumn<QStringList>("refused");
  QTest::addColumn<QString>("action");  // a button, or a date typed into Text2

  const QStringList notLater{kNotLater};
  QTest::newRow("target typed") << "10.12.2026"
                                << "12.12.2026" << notLater << "20.12.2026";
  QTest::newRow(">>: the same day") << "11.12.2026"
                                    << "11.12.2026" << notLater << "Command9";
  QTest::newRow("H") << "10.12.2026"
                     << "12.12.2026" << notLater << "Command8";
  QTest::newRow("<<, eight characters") << "10.12.2026"
                                        << "1.2.1970" << QStringList{} << "Command10";
  QTest::newRow("F, eight characters") << "10.12.2026"
                                       << "1.2.1970" << QStringList{} << "Command7";
}

void FrmBioTest::everyAcceptedBirthDateIsSavedAtOnce() {
  QFETCH(QString, target);
  QFETCH(QString, birth);
  QFETCH(QStringList, refused);
  QFETCH(QString, action);
  Start();
  for (const auto& [box, date] : {std::pair{"Text2", target}, std::pair{"Text1", birth}}) {
    auto* text = Child<TextBox>(box);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(text, date);
  }
  QCOMPARE(MessageTexts(), refused);
  QCOMPARE(StoredBirthDateBytes(), QByteArray("<missing>"));

  if (action.startsWith(QStringLiteral("Command"))) {
    QTest::mouseClick(Child<Button>(action.toLatin1().constData()), Qt::LeftButton);
  } else {
    auto* text2 = Child<TextBox>("Text2");
    text2->setFocus();
    QTest::keyClick(text2, Qt::Key_End);
    QTest::keyClick(text2, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(text2, action);
  }
  QCOMPARE(MessageTexts(), refused);
  QVERIFY(Child<Label>("Label4")->Caption() != QStringLiteral("46367 Tage;"));
  QCOMPARE(StoredBirthDateBytes(), birth.toLatin1() + "\r\n");
}

// Loading computes the stored date and so does every button after it, but the file keeps its
// bytes: it already gives the date the next start shows.
void FrmBioTest::computeSavesNothingTheNextStartWouldShow() {
  const QByteArray twoItems("01.01.1970\r\n24.03.1975\r\n");
  Start(&twoItems);
  QCOMPARE(Child<TextBox>("Text1")->Text(), QStringLiteral("24.03.1975"));
  for (const char* button : {"Command9", "Command10", "Command9", "Command8", "Command7"}) {
    QTest::mouseClick(Child<Button>(button), Qt::LeftButton);
  }
  QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("18892 Tage;"));
  QCOMPARE(StoredBirthDateBytes(), twoItems);
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmBioTest::dayStepsAndTodayButton() {
  Start();
  auto* text2 = Child<TextBox>("Text2");
  auto* command8 = Child<Button>("Command8");
  QTest::mouseClick(Child<Button>("Command9"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("14.12.2026"));
  QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("46368 Tage;"));
  QVERIFY(command8->isVisible());
  QTest::mouseClick(command8, Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("13.12.2026"));
  QVERIFY(command8->isHidden());

  text2->SetText(QStringLiteral("01.01.2027"));
  QTest::mouseClick(Child<Button>("Command10"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("31.12.2026"));
  QTest::mouseClick(Child<Button>("Command9"), Qt::LeftButton);
  QTest::mouseClick(Child<Button>("Command9"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("02.01.2027"));
  QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("46387 Tage;"));
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmBioTest::dayStepOnATextThatIsNoDate() {
  Start();
  auto* text2 = Child<TextBox>("Text2");
  text2->SetText(QStringLiteral("13.12."));
  QTest::mouseClick(Child<Button>("Command9"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("13.12."));
  QCOMPARE(MessageTexts(), QStringList{kInvalid});
}

void FrmBioTest::dayStepStopsAtTheLastDate() {
  Start();
  auto* text2 = Child<TextBox>("Text2");
  text2->SetText(QStringLiteral("31.12.9999"));
  const QString dayCount = Child<Label>("Label4")->Caption();
  QTest::mouseClick(Child<Button>("Command9"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("31.12.9999"));
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QTest::mouseClick(Child<Button>("Command10"), Qt::LeftButton);
  QCOMPARE(text2->Text(), QStringLiteral("30.12.9999"));
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmBioTest::colourToggleRedrawsInTheOtherScheme() {
  Start();
  const QRgb kBlue = qRgb(0, 0, 255);     // Körper, dark scheme
  const QRgb kDarkRed = qRgb(128, 0, 0);  // Körper, light scheme
  const QRgb kOlive = qRgb(128, 128, 0);  // Geist, light scheme
  QVERIFY(PictureShows(kBlue));
  QVERIFY(!PictureShows(kDarkRed));

  auto* command7 = Child<Button>("Command7");
  QTest::mouseClick(command7, Qt::LeftButton);
  QCOMPARE(PicturePixel(1, 1), QColor(192, 255, 255));
  QVERIFY(PictureShows(kDarkRed));
  QVERIFY(PictureShows(kOlive));

  // The toggle recomputes: a new birth date typed short of ten characters takes effect.
  Child<TextBox>("Text1")->SetText(QStringLiteral("1.2.1970"));
  QTest::mouseClick(command7, Qt::LeftButton);
  QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("20769 Tage;"));
  QCOMPARE(PicturePixel(1, 1), QColor(Qt::black));
  QVERIFY(!PictureShows(kDarkRed));
  QVERIFY(PictureShows(qRgb(0, 255, 0)));  // Gefühl, light green
}

void FrmBioTest::titleHints_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("title");
  const QString unchanged;
  QTest::newRow("F") << "Command7"
                     << "Stellt andere Farben ein.";
  QTest::newRow(">>") << "Command9"
                      << "1 Tag vor";
  QTest::newRow("<<") << "Command10"
                      << "1 Tag zurück";
  QTest::newRow("K") << "Command11"
                     << "Kalender";
  QTest::newRow("Beenden") << "Command2" << unchanged;
  QTest::newRow("Info") << "Command5" << unchanged;
  QTest::newRow("chart") << "Picture1" << unchanged;
  QTest::newRow("label") << "Label4" << unchanged;
  QTest::newRow("date box") << "Text2" << unchanged;
}

void FrmBioTest::titleHints() {
  QFETCH(QString, control);
  QFETCH(QString, title);
  Start();
  // Start from a hint, so that a control that leaves the title alone shows.
  const QString hint = QStringLiteral("1 Tag vor");
  QTest::mouseMove(Child<QWidget>("Command9"));
  QCOMPARE(window_->Title(), hint);

  QTest::mouseMove(Child<QWidget>(control.toLatin1().constData()));
  QCOMPARE(window_->Title(), title.isNull() ? hint : title);

  // The window's own background brings the birth title back.
  QTest::mouseMove(window_.get(), QPoint(window_->width() / 2, 4));
  QCOMPARE(window_->Title(), QStringLiteral("Biorhythmus für Geburtsdatum: 01.01.1900"));
}

void FrmBioTest::accessKeysAndFocus() {
  Start();
  window_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  QTRY_COMPARE(QApplication::focusWidget(), Child<QWidget>("Text2"));  // Activate
  QTest::keyClick(window_.get(), Qt::Key_G, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), Child<QWidget>("Text1"));
  QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), Child<QWidget>("Text2"));
  // Alt+D belongs to the date label: the hidden print button does not take it.
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmBioTest::pictureFitsTheWindow_data() {
  QTest::addColumn<QSize>("outer");
  QTest::addColumn<QSize>("picture");
  QTest::newRow("designed") << QSize(9810, 5580) << QSize(9495, 3735);
  QTest::newRow("larger") << QSize(15000, 9000) << QSize(14685, 7155);
  QTest::newRow("4K screen") << QSize(57600, 32400) << QSize(57285, 30555);
  QTest::newRow("too narrow and low: unchanged") << QSize(300, 1800) << QSize(9495, 3735);
}

void FrmBioTest::pictureFitsTheWindow() {
  QFETCH(QSize, outer);
  QFETCH(QSize, picture);
  Start();
  SetOuterSize(*window_, outer.width(), outer.height());
  QCoreApplication::processEvents();
  auto* picture1 = Child<PictureBox>("Picture1");
  QCOMPARE(picture1->size(), QSize(picture.width() / 15, picture.height() / 15));
  QCOMPARE(picture1->pos(), QPoint(8, 80));
  // The chart fills the picture whatever its size: the axis crosses the middle of the image.
  const QImage image = Shown(*picture1);
  QCOMPARE(image.size(), picture1->contentsRect().size() * image.devicePixelRatio());
  QCOMPARE(PicturePixel(1, 1), QColor(Qt::black));
}

void FrmBioTest::printsTheChartIntoAPdf() {
  const QString pdf = QDir::current().filePath(QStringLiteral("chart.pdf"));
  fixture_->services.printer = PdfFilePrinter(pdf);
  const QByteArray birth("24.03.1975");
  Start(&birth);
  Child<Button>("Command3")->Press();
  QVERIFY(fixture_->services.messages.isEmpty());

  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  QVERIFY(pdftotext.waitForFinished());
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  for (const char* expected : {"3.12.2026", "8.12.2026", "13.12.2026", "18.12.2026", "23.12.2026",
                               "Körper", "Gefühl", "Geist"}) {
    QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
  }
  QVERIFY(!text.contains(QStringLiteral("24.03.1975")));  // the chart alone

  // A print queue lists the job under the document's title.
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
  QVERIFY(pdfinfo.waitForFinished());
  const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
  QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +Biorhythmus$"),
                                            QRegularExpression::MultilineOption)),
           qPrintable(info));
}

void FrmBioTest::printingIgnoresTheScreensColours() {
  // A printer that records the page instead of printing it.
  QList<std::vector<std::string>> pages;
  fixture_->services.printer = [&](const PageDrawing& draw) {
    RecordingSurface page(11906, 16838);
    draw(page);
    pages.append(page.Operations());
    return QString();
  };
  Start();
  // Nothing in the window prints: not the access key of the hidden button, not the date keys.
  QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
  QCOMPARE(pages.size(), 0);
  auto* command3 = Child<Button>("Command3");
  command3->Press();
  QTest::mouseClick(Child<Button>("Command7"), Qt::LeftButton);
  command3->Press();
  QCOMPARE(pages.size(), 2);
  QCOMPARE(pages[0], pages[1]);
  QVERIFY(std::find(pages[0].begin(), pages[0].end(), "ForeColor 0 0 128") != pages[0].end());
}

void FrmBioTest::printingWithoutAPrinterTellsTheUser() {
  Start();
  Child<Button>("Command3")->Press();
  QCOMPARE(MessageTexts(),
           QStringList{"Die Grafik wurde nicht gedruckt. Es ist kein Drucker eingerichtet."});
  QCOMPARE(fixture_->services.messages[0].title, QStringLiteral("Bio-Fehlernachricht !"));
}

namespace {

// The visible windows of the program with the given title.
QList<Form*> OpenWindows(const QString& title) {
  QList<Form*> forms;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<Form*>(widget);
    if (form && form->isVisible() && form->Title() == title) {
      forms.append(form);
    }
  }
  return forms;
}

}  // namespace

void FrmBioTest::infoAndCalendarOpenOnceAndCloseWithTheProgram() {
  Start();
  for (const char* button : {"Command5", "Command11"}) {
    QTest::mouseClick(Child<Button>(button), Qt::LeftButton);
    QTest::mouseClick(Child<Button>(button), Qt::LeftButton);
  }
  QCOMPARE(OpenWindows("Info").size(), 1);
  QCOMPARE(OpenWindows("Kalender").size(), 1);
  QCOMPARE(OpenWindows("Info")[0]->findChild<ListBox*>("List1")->count(), 15);

  // Closed and opened again: a new window, with its lines once.
  OpenWindows("Info")[0]->close();
  QTRY_COMPARE(OpenWindows("Info").size(), 0);
  QTest::mouseClick(Child<Button>("Command5"), Qt::LeftButton);
  QCOMPARE(OpenWindows("Info").size(), 1);
  QCOMPARE(OpenWindows("Info")[0]->findChild<ListBox*>("List1")->count(), 15);

  window_->close();
  QCOMPARE(OpenWindows("Info").size(), 0);
  QCOMPARE(OpenWindows("Kalender").size(), 0);
}

void FrmBioTest::theDayTurnsWhileTheProgramIsOpen_data() {
  QTest::addColumn<int>("steps");  // days the user stepped the target from today before midnight
  QTest::addColumn<bool>("todayButton");  // "H" after midnight
  QTest::newRow("target today, yesterday after midnight") << 0 << true;
  QTest::newRow("target tomorrow, today after midnight") << 1 << false;
  QTest::newRow("target yesterday, the day before after midnight") << -1 << true;
}

// Midnight passes with the program open: the target date stays where the user left it, "H"
// shows exactly when it is not the new today and takes the user there, and the open calendar
// marks the new day. The services' clock jumps from 23:59:59.7 to just after midnight; only the
// timer armed for midnight can see that within the test's time.
void FrmBioTest::theDayTurnsWhileTheProgramIsOpen() {
  QFETCH(int, steps);
  QFETCH(bool, todayButton);
  fixture_->services.millisecond = 24 * 60 * 60 * 1000 - 300;
  Start();
  for (int step = 0; step < std::abs(steps); ++step) {
    QTest::mouseClick(Child<Button>(steps > 0 ? "Command9" : "Command10"), Qt::LeftButton);
  }
  QTest::mouseClick(Child<Button>("Command11"), Qt::LeftButton);
  const QList<Form*> calendars = OpenWindows("Kalender");
  QCOMPARE(calendars.size(), 1);
  // December 2026 begins on a Tuesday: Sunday the 13th is cell 14, Monday the 14th cell 15.
  const auto cellBack = [&calendars](int cell) {
    const auto* label = calendars[0]->findChild<Label*>(QStringLiteral("Label1(%1)").arg(cell));
    return label->palette().color(QPalette::Window);
  };
  const QColor todayBack(255, 255, 128);
  QCOMPARE(cellBack(14), todayBack);
  auto* text2 = Child<TextBox>("Text2");
  auto* command8 = Child<Button>("Command8");
  const QString target = text2->Text();
  const QString dayCount = Child<Label>("Label4")->Caption();
  QCOMPARE(command8->isVisible(), steps != 0);

  fixture_->services.today += 1;
  fixture_->services.millisecond = 100;
  QTRY_COMPARE(cellBack(15), todayBack);
  QCOMPARE(cellBack(14), QColor(192, 192, 192));
  QTRY_COMPARE(command8->isVisible(), todayButton);
  QCOMPARE(text2->Text(), target);
  QCOMPARE(Child<Label>("Label4")->Caption(), dayCount);
  QCOMPARE(calendars[0]->findChild<Label*>(QStringLiteral("lblMon"))->Caption(),
           QStringLiteral("2026 Dezember"));

  if (todayButton) {
    QTest::mouseClick(command8, Qt::LeftButton);
    QCOMPARE(text2->Text(), QStringLiteral("14.12.2026"));
    QCOMPARE(Child<Label>("Label4")->Caption(), QStringLiteral("46368 Tage;"));
    QVERIFY(command8->isHidden());
  }
  QVERIFY(fixture_->services.messages.isEmpty());
  window_->close();
  QCOMPARE(OpenWindows("Kalender").size(), 0);
}

// Permissions bind everyone but root, who reads and writes regardless.
void FrmBioTest::unreadableFileCountsAsNone() {
  if (geteuid() == 0) {
    QSKIP("root reads every file");
  }
  const QByteArray birth("24.03.1975\r\n");
  {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(birth);
    QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
  }
  Start();
  QCOMPARE(Child<TextBox>("Text1")->Text(), QStringLiteral("01.01.1900"));
  QVERIFY(fixture_->services.messages.isEmpty());

  // A date the user chose is saved; a read-only directory cannot take it: the old file stays,
  // and the user is told once, at the exit.
  QFile::setPermissions(QStringLiteral("Bio.ini"), QFileDevice::ReadOwner);
  QFile::setPermissions(QStringLiteral("."), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  Child<TextBox>("Text1")->SetText(QStringLiteral("01.02.1980"));
  QVERIFY(fixture_->services.messages.isEmpty());
  window_->close();
  QFile::setPermissions(QStringLiteral("."),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QCOMPARE(fixture_->services.messages.size(), 1);
  QFile file(QStringLiteral("Bio.ini"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), birth);
}

// A file over the size bound, or a FIFO, starts the program with the designed date and no
// message. The exit keeps an unread date unless the user typed another; nothing replaces a FIFO.
void FrmBioTest::fileThatCannotBeReadIsKeptUnlessTheUserChoseADate_data() {
  QTest::addColumn<bool>("fifo");
  QTest::addColumn<bool>("userChoseADate");
  QTest::addColumn<QByteArray>("afterExit");  // the file's bytes; empty for the FIFO
  QTest::addColumn<int>("messagesAtExit");

  const QByteArray oversized(1 << 20, '7');
  QTest::newRow("a megabyte, unchanged") << false << false << oversized << 0;
  QTest::newRow("a megabyte, a date chosen") << false << true << QByteArray("24.03.1975\r\n") << 0;
  QTest::newRow("a FIFO, unchanged") << true << false << QByteArray() << 1;
  QTest::newRow("a FIFO, a date chosen") << true << true << QByteArray() << 1;
}

void FrmBioTest::fileThatCannotBeReadIsKeptUnlessTheUserChoseADate() {
  QFETCH(bool, fifo);
  QFETCH(bool, userChoseADate);
  QFETCH(QByteArray, afterExit);
  QFETCH(int, messagesAtExit);
  if (fifo) {
    QCOMPARE(mkfifo("Bio.ini", 0600), 0);
    Start();
  } else {
    const QByteArray oversized(1 << 20, '7');
    Start(&oversized);
  }
  QCOMPARE(Child<TextBox>("Text1")->Text(), QStringLiteral("01.01.1900"));
  QVERIFY(fixture_->services.messages.isEmpty());
  if (userChoseADate) {
    QTest::keyClick(Child<TextBox>("Text1"), Qt::Key_End);
    for (int i = 0; i < 10; ++i) {
      QTest::keyClick(Child<TextBox>("Text1"), Qt::Key_Backspace);
    }
    QTest::keyClicks(Child<TextBox>("Text1"), QStringLiteral("24.03.1975"));
  }
  window_->close();
  QVERIFY(!window_->isVisible());
  QCOMPARE(fixture_->services.messages.size(), messagesAtExit);
  struct stat status {};
  QCOMPARE(lstat("Bio.ini", &status), 0);
  if (fifo) {
    QVERIFY(S_ISFIFO(status.st_mode));
    QVERIFY(fixture_->services.messages[0].text.startsWith(
        QStringLiteral("Das Geburtsdatum konnte nicht")));
  } else {
    QFile file(QStringLiteral("Bio.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), afterExit);
  }
  QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
           QStringList{QStringLiteral("Bio.ini")});
}

// An empty Bio.ini beside a BIO.INI from another file system: the program reads and writes
// Bio.ini, and BIO.INI keeps the only copy of its date.
void FrmBioTest::otherSpellingsAreNeverDeleted() {
  {
    QFile file(QStringLiteral("BIO.INI"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("24.03.1975\r\n");
  }
  const QByteArray empty;
  Start(&empty);
  QCOMPARE(Child<TextBox>("Text1")->Text(), QStringLiteral("01.01.1900"));
  Child<TextBox>("Text1")->SetText(QStringLiteral("01.02.1980"));
  window_->close();
  for (const auto& [name, contents] :
       {std::pair{"BIO.INI", "24.03.1975\r\n"}, std::pair{"Bio.ini", "01.02.1980\r\n"}}) {
    QFile file(QString::fromLatin1(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(contents));
  }
}

void FrmBioTest::exitSavesTheBirthDate() {
  Start();
  Child<TextBox>("Text1")->SetText(QStringLiteral("24.03.1975"));
  QTest::mouseClick(Child<Button>("Command2"), Qt::LeftButton);
  QVERIFY(!window_->isVisible());
  QFile file(QStringLiteral("Bio.ini"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("24.03.1975\r\n"));
  QVERIFY(fixture_->services.messages.isEmpty());
}

void FrmBioTest::exitTellsWhenTheBirthDateCannotBeSaved() {
  // A folder named in several scripts, as users name theirs.
  const QString folder = QStringLiteral("Geburtstage – 生日 – дни рождения – ימי הולדת");
  QVERIFY(QDir().mkdir(folder));
  QVERIFY(QDir::setCurrent(folder));
  QVERIFY(QDir().mkdir(QStringLiteral("Bio.ini")));
  Start();
  // The file is named through the directory the program started in and holds, wherever the
  // working directory is by now.
  const QString started = QDir::current().canonicalPath();
  QVERIFY(QDir::setCurrent(QDir::rootPath()));
  window_->close();
  QVERIFY(!window_->isVisible());
  QCOMPARE(fixture_->services.messages.size(), 1);
  QCOMPARE(fixture_->services.messages[0].title, QStringLiteral("Bio-Fehlernachricht !"));
  QCOMPARE(fixture_->services.messages[0].text,
           QStringLiteral("Das Geburtsdatum konnte nicht in der Datei „%1/Bio.ini“ gespeichert "
                          "werden.")
               .arg(started));
}

}  // namespace bio

BIO_QTEST(bio::FrmBioTest)

#include "frm_bio_test.moc"
