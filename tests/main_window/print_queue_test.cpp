// The print action on a real print queue: the main window's hidden "Drucken" button prints through
// the system's default printer, a CUPS-PDF printer of a print server of the test's own
// (on_print_server.sh), and the PDF that comes out is read back. The page is the default paper of
// whichever printer is the default, upright whatever orientation the queue defaults to, and the
// chart follows that page's printable area.
#include <QDir>
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <memory>

#include "main_window/frm_bio.h"
#include "platform/controls.h"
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

// Whether the printer `name` has jobs not yet done (or the print server does not answer).
bool JobsPending(const QString& name) {
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), name});
  return !lpstat.waitForFinished(60000) || lpstat.exitCode() != 0 ||
         !lpstat.readAllStandardOutput().isEmpty();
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

 private:
  std::unique_ptr<WindowFixture> fixture_;
  std::unique_ptr<FrmBio> window_;
};

void PrintQueueTest::printsOnTheDefaultPrintersPaper_data() {
  QTest::addColumn<QString>("printer");
  QTest::addColumn<QSize>("pagePoints");
  QTest::newRow("Letter") << QStringLiteral("Letter") << QSize(612, 792);
  QTest::newRow("A4") << QStringLiteral("A4") << QSize(595, 842);
  QTest::newRow("A5") << QStringLiteral("A5") << QSize(421, 595);
  QTest::newRow("Legal") << QStringLiteral("Legal") << QSize(612, 1008);
  QTest::newRow("Ledger, wider than high") << QStringLiteral("Ledger") << QSize(1224, 792);
  // The queue's default orientation does not turn the page the program lays out.
  QTest::newRow("A4, portrait by default") << QStringLiteral("A4-portrait") << QSize(595, 842);
  QTest::newRow("A4, landscape by default") << QStringLiteral("A4-landscape") << QSize(595, 842);
  QTest::newRow("A4, reverse landscape by default")
      << QStringLiteral("A4-reverse-landscape") << QSize(595, 842);
}

void PrintQueueTest::printsOnTheDefaultPrintersPaper() {
  QFETCH(QString, printer);
  QFETCH(QSize, pagePoints);
  QVERIFY2(!qEnvironmentVariableIsEmpty("BIO_PRINTED"), "run through on_print_server.sh");
  Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), printer});
  QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), printer);
  const QStringList before = Printed(printer);

  // The printer itself, not one the test sets up: what the program is handed outside the tests.
  fixture_->services.printer = [](QString& error) {
    return SystemServices().OpenDefaultPrinter(error);
  };
  window_ = std::make_unique<FrmBio>(fixture_->services);
  window_->Show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  window_->findChild<Button*>(QStringLiteral("Command3"))->Press();
  QCOMPARE(fixture_->services.MessageTexts(), QStringList());

  // CUPS-PDF has written the file when the job is done; a sanitizer build on a busy machine
  // takes its time.
  QTRY_VERIFY_WITH_TIMEOUT(!JobsPending(printer), 120000);
  QStringList printed = Printed(printer);
  for (const QString& file : before) {
    printed.removeOne(file);
  }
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

  // The chart follows the page: its axis is centred, spans three quarters of the printable width
  // (that is, of the page less a small margin), and lies an eighth of the printable width plus an
  // eighth of its height from the top, so an eighth of the height below the axis' left end.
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
  const Axis axis = AxisOf(page);
  const QString where =
      QStringLiteral("axis from %1 to %2 at %3").arg(axis.left).arg(axis.right).arg(axis.y);
  QVERIFY2(qAbs(axis.left - (1 - axis.right)) < 0.01, qPrintable(where));
  QVERIFY2(axis.right - axis.left > 0.70 && axis.right - axis.left <= 0.751, qPrintable(where));
  const double belowLeftEnd = axis.y - axis.left * page.width() / page.height();
  QVERIFY2(belowLeftEnd > 0.11 && belowLeftEnd < 0.128, qPrintable(where));
}

}  // namespace bio

BIO_QTEST(bio::PrintQueueTest)
#include "print_queue_test.moc"
