// The print action on a real print queue: the main window's hidden "Drucken" button prints through
// the system's default printer, a CUPS-PDF printer of a print server of the test's own
// (on_print_server.sh), and the PDF that comes out is read back. The page is the default paper of
// whichever printer is the default, upright whatever orientation the queue defaults to, and the
// chart follows that page's printable area. A queue that rejects the job or its document, one
// removed while the program runs, and a print server that ends while the page is drawn each bring
// a message; a stopped queue keeps the job until it is started again.
#include <signal.h>

#include <QDir>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "forms/controls.h"
#include "main_window/frm_bio.h"
#include "tests/support/test_main.h"
#include "tests/support/window_fixture.h"

namespace bio {
namespace {

// Runs a command to its end; its standard output, or a failed check.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The jobs of the printer `name` not yet done; -1 when the print server does not answer.
int JobsNotDone(const QString& name) {
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
  if (!lpstat.waitForFinished(60000) || lpstat.exitCode() != 0) {
    return -1;
  }
  // A line for each job, named NAME-ID.
  const QRegularExpression job(QStringLiteral("^%1-[0-9]+ ").arg(QRegularExpression::escape(name)),
                               QRegularExpression::MultilineOption);
  return static_cast<int>(QString::fromUtf8(lpstat.readAllStandardOutput()).count(job));
}

// The PDF files that the printer `name` has written so far.
QStringList Printed(const QString& name) {
  const QDir out(qEnvironmentVariable("BIO_PRINTED") + QLatin1Char('/') + name);
  QStringList files;
  for (const QString& file : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
    files.append(out.filePath(file));
  }
  return files;
}

// What the printer `name` has written since it had written `before`.
QStringList PrintedSince(const QString& name, const QStringList& before) {
  QStringList printed = Printed(name);
  for (const QString& file : before) {
    printed.removeOne(file);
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

// A job on a real printer whose `whileDrawn` runs after the page is drawn, before it is sent.
class InterruptedJob : public PrinterJob {
 public:
  InterruptedJob(std::unique_ptr<PrinterJob> job, std::function<void()> whileDrawn)
      : job_(std::move(job)), whileDrawn_(std::move(whileDrawn)) {}
  DrawingSurface& Page() override { return job_->Page(); }
  bool EndDoc(QString& error) override {
    whileDrawn_();
    return job_->EndDoc(error);
  }

 private:
  std::unique_ptr<PrinterJob> job_;
  std::function<void()> whileDrawn_;
};

}  // namespace

class PrintQueueTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { fixture_ = std::make_unique<WindowFixture>(); }
  void cleanup() {
    window_.reset();
    fixture_.reset();
  }

  void printsOnTheDefaultPrintersPaper_data();
  void printsOnTheDefaultPrintersPaper();
  void aQueueOutOfOrder_data();
  void aQueueOutOfOrder();
  // Ends the print server: the last test.
  void theServerEndsWhileThePageIsDrawn();

 private:
  // Makes `printer` the default printer and opens the main window, which prints on whatever
  // printer is the default when its print action runs; the test has failed when it could not.
  void OpenWindowWithDefault(const QString& printer);
  // Runs the print action, as its hidden button would.
  void Print();

  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void PrintQueueTest::OpenWindowWithDefault(const QString& printer) {
  QVERIFY2(!qEnvironmentVariableIsEmpty("BIO_PRINTED"), "run through on_print_server.sh");
  Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), printer});
  QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), printer);
  // The printer itself, not one the test sets up: what the program is handed outside the tests.
  fixture_->services.printer = [](QString& error) {
    return SystemServices().OpenDefaultPrinter(error);
  };
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void PrintQueueTest::Print() {
  window_->findChild<Button*>(QStringLiteral("Command3"))->Press();
}

void PrintQueueTest::printsOnTheDefaultPrintersPaper_data() {
  QTest::addColumn<QString>("printer");
  QTest::addColumn<QSize>("pagePoints");
  // What the page leaves blank around its printable area, in points: what the printer cannot
  // print on, and at least the 10 points Qt keeps where a printer prints to every edge.
  QTest::addColumn<QMarginsF>("margins");
  const QMarginsF qtMargins(10, 10, 10, 10);
  QTest::newRow("Letter") << QStringLiteral("Letter") << QSize(612, 792) << qtMargins;
  QTest::newRow("A4") << QStringLiteral("A4") << QSize(595, 842) << qtMargins;
  QTest::newRow("A5") << QStringLiteral("A5") << QSize(421, 595) << qtMargins;
  QTest::newRow("Legal") << QStringLiteral("Legal") << QSize(612, 1008) << qtMargins;
  QTest::newRow("Ledger, wider than high")
      << QStringLiteral("Ledger") << QSize(1224, 792) << qtMargins;
  // The queue's default orientation does not turn the page the program lays out.
  QTest::newRow("A4, portrait by default")
      << QStringLiteral("A4-portrait") << QSize(595, 842) << qtMargins;
  QTest::newRow("A4, landscape by default")
      << QStringLiteral("A4-landscape") << QSize(595, 842) << qtMargins;
  QTest::newRow("A4, reverse landscape by default")
      << QStringLiteral("A4-reverse-landscape") << QSize(595, 842) << qtMargins;
  // left, top, right, bottom
  QTest::newRow("A4, with margins it cannot print on")
      << QStringLiteral("A4-margins") << QSize(595, 842) << QMarginsF(54, 36, 18, 36);
}

void PrintQueueTest::printsOnTheDefaultPrintersPaper() {
  QFETCH(QString, printer);
  QFETCH(QSize, pagePoints);
  QFETCH(QMarginsF, margins);
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  const QStringList before = Printed(printer);
  Print();
  QCOMPARE(fixture_->services.MessageTexts(), QStringList());

  // CUPS-PDF has written the file when the job is done; a sanitizer build on a busy machine
  // takes its time.
  QTRY_COMPARE_WITH_TIMEOUT(JobsNotDone(printer), 0, 120000);
  const QStringList printed = PrintedSince(printer, before);
  QCOMPARE(printed.size(), 1);
  const QString pdf = printed.front();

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

void PrintQueueTest::aQueueOutOfOrder_data() {
  QTest::addColumn<QString>("printer");
  // What puts the printer out of order once the window is open; none where it is so from the
  // start.
  QTest::addColumn<QStringList>("command");
  // The message the print action shows (a regular expression), or none.
  QTest::addColumn<QString>("message");
  // The jobs the server holds afterwards.
  QTest::addColumn<int>("held");
  QTest::newRow("rejecting jobs")
      << QStringLiteral("A4-rejecting") << QStringList{"cupsreject", "A4-rejecting"}
      << QStringLiteral(
             "^Der Druck der Grafik ist fehlgeschlagen\\. Der Drucker „A4-rejecting“ "
             "hat den Auftrag nicht angenommen: .*\\bnot accepting jobs\\b")
      << 0;
  // The server takes the job, then refuses its document; the job goes with it.
  QTest::newRow("taking no PDF")
      << QStringLiteral("A4-no-pdf") << QStringList()
      << QStringLiteral(
             "^Der Druck der Grafik ist fehlgeschlagen\\. Der Drucker „A4-no-pdf“ "
             "hat den Auftrag nicht angenommen: .*application/pdf")
      << 0;
  // Not a failure: the job waits, as for a printer that is switched off.
  QTest::newRow("stopped") << QStringLiteral("A4-stopped")
                           << QStringList{"cupsdisable", "A4-stopped"} << QString() << 1;
  // The default printer is looked up when printing.
  QTest::newRow("removed")
      << QStringLiteral("A4-removed") << QStringList{"lpadmin", "-x", "A4-removed"}
      << QStringLiteral(
             "^Die Grafik kann nicht gedruckt werden\\. Es ist kein Drucker eingerichtet\\.$")
      << 0;
}

void PrintQueueTest::aQueueOutOfOrder() {
  QFETCH(QString, printer);
  QFETCH(QStringList, command);
  QFETCH(QString, message);
  QFETCH(int, held);
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  const QStringList before = Printed(printer);
  if (!command.isEmpty()) {
    Run(command.front(), command.mid(1));
  }
  Print();

  const QStringList texts = fixture_->services.MessageTexts();
  if (message.isEmpty()) {
    QCOMPARE(texts, QStringList());
  } else {
    QCOMPARE(texts.size(), 1);
    QVERIFY2(QRegularExpression(message).match(texts.front()).hasMatch(),
             qPrintable(texts.front()));
  }
  QCOMPARE(JobsNotDone(printer), held);
  QCOMPARE(PrintedSince(printer, before), QStringList());

  // What the stopped queue holds is the chart: started again, it prints it.
  if (held > 0) {
    Run(QStringLiteral("cupsenable"), {printer});
    QTRY_COMPARE_WITH_TIMEOUT(JobsNotDone(printer), 0, 120000);
    QCOMPARE(PrintedSince(printer, before).size(), 1);
  }
}

void PrintQueueTest::theServerEndsWhileThePageIsDrawn() {
  const QString printer = QStringLiteral("A4");
  OpenWindowWithDefault(printer);
  if (QTest::currentTestFailed()) {
    return;
  }
  const QStringList before = Printed(printer);
  const pid_t server = qEnvironmentVariableIntValue("BIO_PRINT_SERVER");
  QVERIFY(server > 0);
  bool ended = false;
  fixture_->services.printer = [&](QString& error) -> std::unique_ptr<PrinterJob> {
    std::unique_ptr<PrinterJob> job = SystemServices().OpenDefaultPrinter(error);
    if (!job) {
      return nullptr;
    }
    return std::make_unique<InterruptedJob>(std::move(job), [&] {
      // Once cupsd has ended, lpstat finds no server to ask.
      ended = kill(server, SIGTERM) == 0 &&
              QTest::qWaitFor([&] { return JobsNotDone(printer) == -1; }, 120000);
    });
  };
  Print();
  QVERIFY(ended);
  const QStringList texts = fixture_->services.MessageTexts();
  QCOMPARE(texts.size(), 1);
  QVERIFY2(texts.front().startsWith(QStringLiteral(
               "Der Druck der Grafik ist fehlgeschlagen. Der Drucker „A4“ ist nicht erreichbar")),
           qPrintable(texts.front()));
  QCOMPARE(PrintedSince(printer, before), QStringList());
}

}  // namespace bio

BIO_QTEST(bio::PrintQueueTest)
#include "print_queue_test.moc"
