// The print action on a real print queue: the main window's hidden "Drucken" button prints through
// the system's default printer, a CUPS-PDF printer of a print server of the test's own
// (on_print_server.sh), and the PDF that comes out is read back. The page is the default paper of
// whichever printer is the default (the server's, or the user's own), upright whatever orientation
// the queue defaults to, and the chart follows that page's printable area. The window answers
// while a job is under way, and the page shows the chart of the moment the action ran. Each
// failure brings its own message: no printer, a queue that rejects the job or its document, a
// server out of reach, one that does not answer (a server of the test's own that holds its
// answers, cupsd stopped in the middle of a job), a login the user cancels, a server that ends
// while the page is drawn. A stopped queue and a printer that is off keep the job; the program
// ends at once while a job is under way.
#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/main_window/print_servers.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

using namespace std::chrono_literals;

// The tests' own print server, which the commands below always ask, whatever the program is
// pointed at.
QString TestsServer() {
  static const QString server = qEnvironmentVariable("CUPS_SERVER");
  return server;
}

QProcessEnvironment OnTestsServer() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("CUPS_SERVER"), TestsServer());
  return environment;
}

// Runs a command to its end; its standard output, or a failed check.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessEnvironment(OnTestsServer());
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The messages the window showed, one a line, for a check that reports them: QCOMPARE of two
// lists of different sizes tells only the sizes (Qt 6.4).
QString Shown(const QStringList& texts) {
  return texts.join(QLatin1Char('\n'));
}

// The jobs of the printer `name` not yet done; -1 when the print server does not answer.
int JobsNotDone(const QString& name) {
  QProcess lpstat;
  lpstat.setProcessEnvironment(OnTestsServer());
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
  if (!lpstat.waitForFinished(60000) || lpstat.exitCode() != 0) {
    return -1;
  }
  // A line for each job, named NAME-ID.
  const QRegularExpression job(QStringLiteral("^%1-[0-9]+ ").arg(QRegularExpression::escape(name)),
                               QRegularExpression::MultilineOption);
  return static_cast<int>(QString::fromUtf8(lpstat.readAllStandardOutput()).count(job));
}

// The PDF files that the printer `name` has written so far, by path, with the time each was
// written: CUPS-PDF 3.0.3 (unstable) names a file after the job's title alone, so a second page
// of one printer takes the first one's name.
using PrintedFiles = QMap<QString, QDateTime>;
PrintedFiles Printed(const QString& name) {
  const QDir out(qEnvironmentVariable("BIO_PRINTED") + QLatin1Char('/') + name);
  PrintedFiles files;
  for (const QFileInfo& file : out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
    files.insert(file.filePath(), file.lastModified());
  }
  return files;
}

// The paths of what the printer `name` has written since it had written `before`.
QStringList PrintedSince(const QString& name, const PrintedFiles& before) {
  QStringList printed;
  const PrintedFiles now = Printed(name);
  for (auto file = now.cbegin(); file != now.cend(); ++file) {
    if (before.value(file.key()) != file.value()) {
      printed.append(file.key());
    }
  }
  return printed;
}

// Where the zero axis of the printed chart lies on the page, as fractions of the page's width and
// height: the row with the most ink, and its first and last inked pixels.
struct Axis {
  double left = 0;
  double right = 0;
  double y = 0;
};

Axis AxisOf(const QImage& page) {
  int bestRow = 0;
  int bestInk = -1;
  for (int y = 0; y < page.height(); ++y) {
    int ink = 0;
    for (int x = 0; x < page.width(); ++x) {
      ink += qGray(page.pixel(x, y)) < 224 ? 1 : 0;
    }
    if (ink > bestInk) {
      bestInk = ink;
      bestRow = y;
    }
  }
  int left = page.width();
  int right = -1;
  for (int x = 0; x < page.width(); ++x) {
    if (qGray(page.pixel(x, bestRow)) < 224) {
      left = std::min(left, x);
      right = x;
    }
  }
  return {static_cast<double>(left) / page.width(), static_cast<double>(right + 1) / page.width(),
          (bestRow + 0.5) / page.height()};
}

// The text of the document the newest job was sent, as pdftotext reads it.
QString TextSentLast() {
  const QDir spool(qEnvironmentVariable("BIO_PRINT_SPOOL"));
  const QStringList documents = spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Time);
  if (documents.isEmpty()) {
    return QString();
  }
  return Run(QStringLiteral("pdftotext"), {spool.filePath(documents.front()), QStringLiteral("-")});
}

// The message of a job that ended without printing, as a regular expression.
QString NotPrinted(const QString& reason) {
  return QStringLiteral("^Die Grafik wurde nicht gedruckt\\. ") + reason;
}

}  // namespace

class PrintQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void noPrinterIsReportedInGerman();
  void printsOnTheDefaultPrintersPaper_data();
  void printsOnTheDefaultPrintersPaper();
  void printsOnTheUsersOwnDefault_data();
  void printsOnTheUsersOwnDefault();
  void aQueueOutOfOrder_data();
  void aQueueOutOfOrder();
  void aSlowServerPrintsTheChartOfTheMoment();
  void aServerThatFails_data();
  void aServerThatFails();
  void aPasswordPrompt_data();
  void aPasswordPrompt();
  void theProgramEndsWhileAJobIsUnderWay_data();
  void theProgramEndsWhileAJobIsUnderWay();
  // Ends the print server: the last test.
  void theServerEndsWhileThePageIsDrawn();

 private:
  // Opens the main window, which prints on whatever printer is the default when its print action
  // runs, as the program does; the test has failed when it could not.
  void OpenWindow();
  // Makes `printer` the server's default printer and opens the main window.
  void OpenWindowWithDefault(const QString& printer);
  // Runs the print action, as its hidden button would.
  void Print();
  // The window answers: its title follows the pointer, and ">>" steps the target date.
  void CheckWindowAnswers();
  // The printer's jobs end, and the text of the one page it printed since `before`, or a failed
  // check.
  QString PrintedPage(const QString& printer, const PrintedFiles& before);

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
  // The print jobs that have ended.
  int ended_ = 0;
  // Runs on the job's thread once the page is drawn, where set.
  std::function<void()> afterDrawing_;
};

void PrintQueueTest::init() {
  QVERIFY2(!qEnvironmentVariableIsEmpty("BIO_PRINTED"), "run through on_print_server.sh");
  fixture_ = std::make_unique<WindowFixture>();
  ended_ = 0;
  afterDrawing_ = nullptr;
}

void PrintQueueTest::cleanup() {
  window_.reset();
  fixture_.reset();
  // What a test pointed the program at, or stopped.
  qputenv("CUPS_SERVER", TestsServer().toLocal8Bit());
  qunsetenv("PRINTER");
  QFile::remove(QDir::home().filePath(QStringLiteral(".cups/lpoptions")));
  kill(qEnvironmentVariableIntValue("BIO_PRINT_SERVER"), SIGCONT);
}

void PrintQueueTest::OpenWindow() {
  // The system's printing, as the program is handed it; the test hears when a job ends.
  fixture_->services.queue = [this](QWidget& window, PageDrawing draw, PrintDone done) {
    SystemServices().Print(
        window,
        [this, draw](DrawingSurface& page) {
          draw(page);
          if (afterDrawing_) {
            afterDrawing_();
          }
        },
        [this, done](const QString& failure) {
          ++ended_;
          done(failure);
        });
  };
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void PrintQueueTest::OpenWindowWithDefault(const QString& printer) {
  Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), printer});
  QCOMPARE(Run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).trimmed(),
           QStringLiteral("system default destination: ") + printer);
  OpenWindow();
}

void PrintQueueTest::Print() {
  window_->findChild<Button*>(QStringLiteral("Command3"))->Press();
}

void PrintQueueTest::CheckWindowAnswers() {
  QTest::mouseMove(window_->findChild<Button*>(QStringLiteral("Command9")));
  QCOMPARE(window_->Title(), QStringLiteral("1 Tag vor"));
  QTest::mouseMove(window_->findChild<Button*>(QStringLiteral("Command10")));
  QCOMPARE(window_->Title(), QStringLiteral("1 Tag zurück"));
  auto* text2 = window_->findChild<TextBox*>(QStringLiteral("Text2"));
  const QString before = text2->Text();
  QTest::mouseClick(window_->findChild<Button*>(QStringLiteral("Command9")), Qt::LeftButton);
  QVERIFY(text2->Text() != before);
  // Events posted meanwhile are taken too.
  QTest::qWait(200);
}

QString PrintQueueTest::PrintedPage(const QString& printer, const PrintedFiles& before) {
  // CUPS-PDF has written the file when the job is done; a sanitizer build on a busy machine
  // takes its time.
  if (!QTest::qWaitFor([&] { return JobsNotDone(printer) == 0; }, 120000)) {
    return QStringLiteral("<jobs not done>");
  }
  const QStringList printed = PrintedSince(printer, before);
  return printed.size() == 1 ? printed.front() : QStringLiteral("<%1 pages>").arg(printed.size());
}

void PrintQueueTest::noPrinterIsReportedInGerman() {
  // The tests' server has printers but, until a test chooses one, no default.
  QCOMPARE(Run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).trimmed(),
           QStringLiteral("no system default destination"));
  OpenWindow();
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 60000);
  QCOMPARE(Shown(fixture_->services.MessageTexts()),
           QStringLiteral("Die Grafik wurde nicht gedruckt. Es ist kein Drucker eingerichtet: "
                          "No default destination."));
  QCOMPARE(fixture_->services.messages[0].title, QStringLiteral("Bio-Fehlernachricht !"));
}

void PrintQueueTest::printsOnTheDefaultPrintersPaper_data() {
  QTest::addColumn<QString>("printer");
  QTest::addColumn<QSize>("pagePoints");
  // What the page leaves blank around its printable area, in points: what the printer cannot
  // print on, and at least 10 points where a printer prints to every edge.
  QTest::addColumn<QMarginsF>("margins");
  // The printer that writes the page: the printer itself, or the one a driverless printer sends
  // it on to.
  QTest::addColumn<QString>("writer");
  // Whether the written page shows the drawing: the PWG raster that the test's chain turns back
  // into PDF comes out blank, so there the page's size alone is checked.
  QTest::addColumn<bool>("readBack");
  const QMarginsF leastMargins(10, 10, 10, 10);
  QTest::newRow("Letter") << QStringLiteral("Letter") << QSize(612, 792) << leastMargins
                          << QString() << true;
  QTest::newRow("A4") << QStringLiteral("A4") << QSize(595, 842) << leastMargins << QString()
                      << true;
  QTest::newRow("A5") << QStringLiteral("A5") << QSize(421, 595) << leastMargins << QString()
                      << true;
  QTest::newRow("Legal") << QStringLiteral("Legal") << QSize(612, 1008) << leastMargins << QString()
                         << true;
  QTest::newRow("Ledger, wider than high")
      << QStringLiteral("Ledger") << QSize(1224, 792) << leastMargins << QString() << true;
  // The queue's default orientation does not turn the page the program lays out.
  QTest::newRow("A4, portrait by default")
      << QStringLiteral("A4-portrait") << QSize(595, 842) << leastMargins << QString() << true;
  QTest::newRow("A4, landscape by default")
      << QStringLiteral("A4-landscape") << QSize(595, 842) << leastMargins << QString() << true;
  QTest::newRow("A4, reverse landscape by default")
      << QStringLiteral("A4-reverse-landscape") << QSize(595, 842) << leastMargins << QString()
      << true;
  // left, top, right, bottom
  QTest::newRow("A4, with margins it cannot print on")
      << QStringLiteral("A4-margins") << QSize(595, 842) << QMarginsF(54, 36, 18, 36) << QString()
      << true;
  // What the driverless printer prints is the page it was sent.
  QTest::newRow("driverless, PDF") << QStringLiteral("Driverless-PDF") << QSize(595, 842)
                                   << leastMargins << QStringLiteral("IPP-PDF") << true;
  QTest::newRow("driverless, PWG raster") << QStringLiteral("Driverless-PWG") << QSize(595, 842)
                                          << leastMargins << QStringLiteral("IPP-PWG") << false;
}

void PrintQueueTest::printsOnTheDefaultPrintersPaper() {
  QFETCH(QString, printer);
  QFETCH(QSize, pagePoints);
  QFETCH(QMarginsF, margins);
  QFETCH(QString, writer);
  QFETCH(bool, readBack);
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  if (writer.isEmpty()) {
    writer = printer;
  }
  const PrintedFiles before = Printed(writer);
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 60000);
  QCOMPARE(Shown(fixture_->services.MessageTexts()), QString());
  QTRY_COMPARE_WITH_TIMEOUT(JobsNotDone(printer), 0, 120000);
  const QString pdf = PrintedPage(writer, before);
  QVERIFY2(QFile::exists(pdf), qPrintable(pdf));

  // pdfinfo says "Page size: 612 x 792 pts (letter)"; points may carry decimals.
  const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
  QVERIFY2(size.hasMatch(), qPrintable(info));
  QCOMPARE(qRound(size.captured(1).toDouble()), pagePoints.width());
  QCOMPARE(qRound(size.captured(2).toDouble()), pagePoints.height());
  QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages: +1$"),
                                            QRegularExpression::MultilineOption)),
           qPrintable(info));
  if (!readBack) {
    return;
  }

  // The chart follows the printable area, W x H points: its axis starts an eighth of W in from
  // the area's left edge, spans three quarters of W, and lies an eighth of W plus an eighth of H
  // below the area's top.
  const QString png = QDir(fixture_->Directory()).filePath(QStringLiteral("page"));
  Run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
       QStringLiteral("-singlefile"), pdf, png});
  const QImage page(png + QStringLiteral(".png"));
  QVERIFY(!page.isNull());
  // Upright as laid out: not turned by a page rotation of the PDF either, which pdfinfo names
  // apart from the size and pdftoppm applies.
  const double aspect = static_cast<double>(page.width()) / page.height();
  QVERIFY2(
      qAbs(aspect - static_cast<double>(pagePoints.width()) / pagePoints.height()) < 0.01,
      qPrintable(QStringLiteral("page of %1 x %2 pixels").arg(page.width()).arg(page.height())));
  const double w = pagePoints.width() - margins.left() - margins.right();
  const double h = pagePoints.height() - margins.top() - margins.bottom();
  const Axis axis = AxisOf(page);
  const double left = axis.left * pagePoints.width();
  const double right = axis.right * pagePoints.width();
  const double y = axis.y * pagePoints.height();
  const QString where =
      QStringLiteral("axis from %1 to %2 points at %3").arg(left).arg(right).arg(y);
  // Rendered at 72 dots per inch, a pixel is about a point: a pixel and a half for the rounding
  // to whole pixels and the line's own width.
  constexpr double kTolerance = 1.5;
  QVERIFY2(qAbs(left - (margins.left() + w / 8)) <= kTolerance, qPrintable(where));
  QVERIFY2(qAbs(right - (margins.left() + w * 7 / 8)) <= kTolerance, qPrintable(where));
  QVERIFY2(qAbs(y - (margins.top() + w / 8 + h / 8)) <= kTolerance, qPrintable(where));
}

void PrintQueueTest::printsOnTheUsersOwnDefault_data() {
  // The user's choice of printer: the default in ~/.cups/lpoptions, or PRINTER.
  QTest::addColumn<QByteArray>("lpoptions");
  QTest::addColumn<QByteArray>("printerVariable");
  QTest::addColumn<QString>("printer");
  QTest::newRow("lpoptions") << QByteArray("Default A5\n") << QByteArray() << "A5";
  QTest::newRow("PRINTER") << QByteArray() << QByteArray("Legal") << "Legal";
  QTest::newRow("PRINTER over lpoptions")
      << QByteArray("Default A5\n") << QByteArray("Letter") << "Letter";
}

void PrintQueueTest::printsOnTheUsersOwnDefault() {
  QFETCH(QByteArray, lpoptions);
  QFETCH(QByteArray, printerVariable);
  QFETCH(QString, printer);
  OpenWindowWithDefault(QStringLiteral("A4"));
  if (QTest::currentTestFailed()) {
    return;
  }
  if (!lpoptions.isEmpty()) {
    QVERIFY(QDir::home().mkpath(QStringLiteral(".cups")));
    QFile file(QDir::home().filePath(QStringLiteral(".cups/lpoptions")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(lpoptions) == lpoptions.size());
    file.close();
    // libcups 2.4.20 (unstable) reads no ~/.cups/lpoptions for root, lpstat's own look-up
    // included: there the file chooses nothing that the program could honour.
    if (printerVariable.isEmpty() &&
        !Run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).contains(printer)) {
      QSKIP("this libcups reads no ~/.cups/lpoptions for the user running the tests");
    }
  }
  if (!printerVariable.isEmpty()) {
    qputenv("PRINTER", printerVariable);
  }
  const PrintedFiles before = Printed(printer);
  const PrintedFiles serverDefault = Printed(QStringLiteral("A4"));
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 60000);
  QCOMPARE(Shown(fixture_->services.MessageTexts()), QString());
  const QString pdf = PrintedPage(printer, before);
  QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
  QCOMPARE(PrintedSince(QStringLiteral("A4"), serverDefault), QStringList());
}

void PrintQueueTest::aQueueOutOfOrder_data() {
  QTest::addColumn<QString>("printer");
  // What puts the printer out of order once the window is open; none where it is so from the
  // start.
  QTest::addColumn<QStringList>("command");
  // The message the print action shows (a regular expression), or none.
  QTest::addColumn<QString>("message");
  // The jobs the server holds afterwards.
  QTest::addColumn<int>("held");
  // What puts the queue in order again, so that it prints what it holds; none where it holds it.
  QTest::addColumn<QStringList>("resume");
  QTest::newRow("rejecting jobs")
      << QStringLiteral("A4-rejecting") << QStringList{"cupsreject", "A4-rejecting"}
      << NotPrinted(
             "Der Drucker „A4-rejecting“ hat den Auftrag nicht angenommen: "
             ".*\\bnot accepting jobs\\b")
      << 0 << QStringList();
  // The server takes the job, then refuses its document; the job goes with it.
  QTest::newRow("taking no PDF")
      << QStringLiteral("A4-no-pdf") << QStringList()
      << NotPrinted("Der Drucker „A4-no-pdf“ hat das Dokument nicht angenommen: .*application/pdf")
      << 0 << QStringList();
  // Not a failure: the job waits, as for a printer that is switched off.
  QTest::newRow("stopped") << QStringLiteral("A4-stopped")
                           << QStringList{"cupsdisable", "A4-stopped"} << QString() << 1
                           << QStringList{"cupsenable", "A4-stopped"};
  QTest::newRow("stopped, with 60 jobs waiting")
      << QStringLiteral("A4-busy")
      << QStringList{"bash", "-c",
                     "cupsdisable A4-busy && for i in {1..60}; do echo x | lp -d A4-busy -o "
                     "document-format=text/plain >/dev/null || exit; done"}
      << QString() << 61 << QStringList();
  // Its device does not answer: the job waits for it.
  QTest::newRow("printer off") << QStringLiteral("A4-off") << QStringList() << QString() << 1
                               << QStringList();
  // The default printer is looked up when printing.
  QTest::newRow("removed") << QStringLiteral("A4-removed")
                           << QStringList{"lpadmin", "-x", "A4-removed"}
                           << NotPrinted(
                                  "Es ist kein Drucker eingerichtet: No default destination\\.$")
                           << 0 << QStringList();
}

void PrintQueueTest::aQueueOutOfOrder() {
  QFETCH(QString, printer);
  QFETCH(QStringList, command);
  QFETCH(QString, message);
  QFETCH(int, held);
  QFETCH(QStringList, resume);
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  const PrintedFiles before = Printed(printer);
  if (!command.isEmpty()) {
    Run(command.front(), command.mid(1));
  }
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 60000);

  const QStringList texts = fixture_->services.MessageTexts();
  if (message.isEmpty()) {
    QCOMPARE(Shown(texts), QString());
  } else {
    QVERIFY2(texts.size() == 1, qPrintable(Shown(texts)));
    QVERIFY2(QRegularExpression(message).match(texts.front()).hasMatch(),
             qPrintable(texts.front()));
  }
  QCOMPARE(JobsNotDone(printer), held);
  QCOMPARE(PrintedSince(printer, before), QStringList());

  // What the stopped queue holds is the chart: started again, it prints it.
  if (!resume.isEmpty()) {
    Run(resume.front(), resume.mid(1));
    QTRY_COMPARE_WITH_TIMEOUT(JobsNotDone(printer), 0, 120000);
    QCOMPARE(PrintedSince(printer, before).size(), 1);
  }
  if (held > 0) {
    Run(QStringLiteral("cancel"), {QStringLiteral("-a"), printer});
  }
}

void PrintQueueTest::aSlowServerPrintsTheChartOfTheMoment() {
  // A slow server: the first answer on each connection comes after 20 seconds, well within
  // the program's limit of 30 for each step, while a program that opened a connection for each
  // step would be slow for each.
  const HoldingProxy slow(TestsServer(), 20s);
  OpenWindowWithDefault(QStringLiteral("A4"));
  if (QTest::currentTestFailed()) {
    return;
  }
  const PrintedFiles before = Printed(QStringLiteral("A4"));
  qputenv("CUPS_SERVER", slow.Address().toLatin1());
  Print();
  // The target date moves on while the job is under way; the page keeps the one it had.
  CheckWindowAnswers();
  QCOMPARE(ended_, 0);
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 90000);
  QCOMPARE(Shown(fixture_->services.MessageTexts()), QString());
  QCOMPARE(slow.Connections(), 1);
  QVERIFY(QFile::exists(PrintedPage(QStringLiteral("A4"), before)));
  const QString text = TextSentLast();
  QVERIFY2(text.contains(QStringLiteral("13.12.2026")), qPrintable(text));
  QVERIFY2(!text.contains(QStringLiteral("14.12.2026")), qPrintable(text));
}

namespace {

// How the server fails.
constexpr int kNeverAnswers = 0;
constexpr int kClosedPort = 1;
constexpr int kStopsMidJob = 2;

}  // namespace

void PrintQueueTest::aServerThatFails_data() {
  QTest::addColumn<int>("fault");
  QTest::addColumn<QString>("message");
  // A server that accepts connections and never answers: told when the step's time is up.
  QTest::newRow("never answers") << kNeverAnswers
                                 << NotPrinted("Der Druckserver hat nicht geantwortet\\.$");
  // Nothing listens: told at once, with CUPS's reason.
  QTest::newRow("closed port") << kClosedPort
                               << NotPrinted("Der Druckserver ist nicht erreichbar: .+\\.$");
  // cupsd stopped (SIGSTOP) once it has answered the job's creation: the job is under way when the
  // server goes silent.
  QTest::newRow("stops in the middle of the job")
      << kStopsMidJob << NotPrinted("Der Druckserver hat nicht geantwortet\\.$");
}

void PrintQueueTest::aServerThatFails() {
  QFETCH(int, fault);
  QFETCH(QString, message);
  OpenWindowWithDefault(QStringLiteral("A4"));
  if (QTest::currentTestFailed()) {
    return;
  }
  const PrintedFiles before = Printed(QStringLiteral("A4"));
  std::optional<HoldingProxy> proxy;
  if (fault == kClosedPort) {
    qputenv("CUPS_SERVER", ClosedPort().toLatin1());
  } else {
    proxy.emplace(TestsServer(), fault == kNeverAnswers ? 24h : 0s);
    qputenv("CUPS_SERVER", proxy->Address().toLatin1());
  }
  if (fault == kStopsMidJob) {
    afterDrawing_ = [&proxy] {
      proxy->StopServerAfterNextAnswer(qEnvironmentVariableIntValue("BIO_PRINT_SERVER"));
    };
  }
  Print();
  if (fault != kClosedPort) {
    CheckWindowAnswers();
    QCOMPARE(ended_, 0);
    // A second press while the job is under way starts no second one.
    Print();
  }
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 90000);
  const QStringList texts = fixture_->services.MessageTexts();
  QVERIFY2(texts.size() == 1, qPrintable(Shown(texts)));
  QVERIFY2(QRegularExpression(message).match(texts.front()).hasMatch(), qPrintable(texts.front()));
  QVERIFY2(!texts.front().contains(QStringLiteral("Success")), qPrintable(texts.front()));
  if (proxy) {
    QCOMPARE(proxy->Connections(), 1);
  }
  kill(qEnvironmentVariableIntValue("BIO_PRINT_SERVER"), SIGCONT);
  // Stopped in the middle: the server had made the job, which waits for its document.
  QCOMPARE(JobsNotDone(QStringLiteral("A4")), fault == kStopsMidJob ? 1 : 0);
  Run(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("A4")});
  QCOMPARE(PrintedSince(QStringLiteral("A4"), before), QStringList());
}

void PrintQueueTest::aPasswordPrompt_data() {
  QTest::addColumn<QString>("printer");
  // The passwords the user gives, each refused, before Cancel.
  QTest::addColumn<int>("refused");
  // The server asks when the job is created (op policy "job-password").
  QTest::newRow("for the job, cancelled") << QStringLiteral("A4-job-password") << 0;
  QTest::newRow("for the job, a wrong password, then cancelled")
      << QStringLiteral("A4-job-password") << 1;
  // The server asks for every request on the printer (op policy "password"), where libcups
  // would ask again after each Cancel.
  QTest::newRow("for every request, cancelled") << QStringLiteral("A4-password") << 0;
}

void PrintQueueTest::aPasswordPrompt() {
  QFETCH(QString, printer);
  QFETCH(int, refused);
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  // The prompt runs its own event loop; a timer of the test's answers it there.
  int prompts = 0;
  QStringList wrong;
  QPointer<QInputDialog> answered;
  QTimer user;
  connect(&user, &QTimer::timeout, this, [&] {
    auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!prompt || prompt == answered) {
      return;
    }
    answered = prompt;
    ++prompts;
    if (prompt->labelText() != QStringLiteral("Kennwort für „root“ am Druckserver:") ||
        prompt->parentWidget() != window_.get() || prompt->textEchoMode() != QLineEdit::Password) {
      wrong.append(prompt->labelText());
    }
    if (prompts <= refused) {
      prompt->setTextValue(QStringLiteral("falsch"));
      prompt->accept();
    } else {
      prompt->reject();
    }
  });
  user.start(50);
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 60000);
  QCOMPARE(wrong, QStringList());
  QCOMPARE(prompts, refused + 1);
  const QStringList texts = fixture_->services.MessageTexts();
  QVERIFY2(texts.size() == 1, qPrintable(Shown(texts)));
  QVERIFY2(QRegularExpression(
               NotPrinted("Der Zugang zum Druckserver wurde verweigert oder abgebrochen: .+\\.$"))
               .match(texts.front())
               .hasMatch(),
           qPrintable(texts.front()));
  QCOMPARE(JobsNotDone(printer), 0);
}

void PrintQueueTest::theProgramEndsWhileAJobIsUnderWay_data() {
  QTest::addColumn<bool>("atPrompt");
  QTest::newRow("waiting for a server that never answers") << false;
  QTest::newRow("at a password prompt") << true;
}

void PrintQueueTest::theProgramEndsWhileAJobIsUnderWay() {
  QFETCH(bool, atPrompt);
  OpenWindowWithDefault(atPrompt ? QStringLiteral("A4-password") : QStringLiteral("A4"));
  if (QTest::currentTestFailed()) {
    return;
  }
  const HoldingProxy silent(TestsServer(), 24h);
  if (!atPrompt) {
    qputenv("CUPS_SERVER", silent.Address().toLatin1());
  }
  // The window goes as at the program's end, with the job under way (within the prompt's own
  // event loop there); the server would hold it for the whole limit.
  std::optional<qint64> took;
  const auto end = [&] {
    QElapsedTimer clock;
    clock.start();
    window_.reset();
    took = clock.elapsed();
  };
  QTimer prompt;
  connect(&prompt, &QTimer::timeout, this, [&] {
    if (window_ && qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      end();
    }
  });
  Print();
  if (atPrompt) {
    prompt.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(took.has_value(), 60000);
  } else {
    QTRY_COMPARE(silent.Connections(), 1);
    end();
  }
  QVERIFY2(*took < 10000, qPrintable(QStringLiteral("%1 ms").arg(*took)));
  QTest::qWait(1500);
  QCOMPARE(ended_, 0);
  QCOMPARE(Shown(fixture_->services.MessageTexts()), QString());
}

void PrintQueueTest::theServerEndsWhileThePageIsDrawn() {
  const QString printer = QStringLiteral("A4");
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  const PrintedFiles before = Printed(printer);
  const pid_t server = qEnvironmentVariableIntValue("BIO_PRINT_SERVER");
  QVERIFY(server > 0);
  bool ended = false;
  // On the job's thread: once cupsd has ended, lpstat finds no server to ask.
  afterDrawing_ = [&] {
    ended = kill(server, SIGTERM) == 0;
    for (int tries = 0; ended && JobsNotDone(printer) != -1; ++tries) {
      ended = tries < 1200;
      std::this_thread::sleep_for(100ms);
    }
  };
  Print();
  QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 90000);
  QVERIFY(ended);
  const QStringList texts = fixture_->services.MessageTexts();
  QVERIFY2(texts.size() == 1, qPrintable(Shown(texts)));
  QVERIFY2(QRegularExpression(NotPrinted("Der Druckserver ist nicht erreichbar: .+\\.$"))
               .match(texts.front())
               .hasMatch(),
           qPrintable(texts.front()));
  QVERIFY2(!texts.front().contains(QStringLiteral("Success")), qPrintable(texts.front()));
  QCOMPARE(PrintedSince(printer, before), QStringList());
}

}  // namespace bio

BIO_QTEST(bio::PrintQueueTest)
#include "print_queue_test.moc"
