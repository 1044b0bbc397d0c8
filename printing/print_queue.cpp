#include "printing/print_queue.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace bio {
namespace {

// A print queue lists the job under the program's name.
constexpr const char* kJobTitle = "Biorhythmus";

// The page for the printer `info`: the paper it is set up for, upright as the printer defines it
// (Letter, A4, or a sheet wider than high such as Ledger), less the margins it cannot print on
// (Qt keeps at least 10 points). Left alone, Qt keeps the size it starts with whenever the
// printer also has it, so a Letter printer would get an A4 page.
QPageLayout PageOf(const QPrinterInfo& info) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(info.printerName());
  printer.setPageSize(info.defaultPageSize());
  return printer.pageLayout();
}

// The options of a job, freed with it.
class JobOptions {
 public:
  JobOptions() = default;
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  ~JobOptions() { cupsFreeOptions(count_, options_); }

  void Add(const char* name, const char* value) {
    count_ = cupsAddOption(name, value, count_, &options_);
  }
  int Count() const { return count_; }
  cups_option_t* Options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

bool Failed(ipp_status_t status) {
  return status > IPP_STATUS_OK_CONFLICTING;
}

// A print queue of CUPS, as the server described it when it was looked up.
class Queue {
 public:
  // The queue `name` ("queue" or "queue/instance"); IsKnown() tells whether the server knew it.
  explicit Queue(const QString& name) : name_(name) {
    const QByteArray queue = name.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = name.section(QLatin1Char('/'), 1).toUtf8();
    dest_.reset(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                 instance.isEmpty() ? nullptr : instance.constData()));
    if (dest_) {
      info_.reset(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_.get()));
    }
  }

  bool IsKnown() const { return info_ != nullptr; }

  // Hands the document `pdf`, a page of the queue's default paper laid out in `orientation`, to
  // the queue as one job; false with the reason in `error` when the queue did not take it.
  bool Send(QPageLayout::Orientation orientation, const QByteArray& pdf, QString& error) {
    // A connection of the job's own, as the server may have gone since the queue was looked up:
    // a failed connection is told apart from a refusal only here.
    const std::unique_ptr<http_t, CloseConnection> server(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                     kConnectMilliseconds, nullptr));
    if (!server) {
      error = WithReason(QStringLiteral("Der Drucker „%1“ ist nicht erreichbar").arg(name_));
      return false;
    }
    // A job that names no orientation takes the queue's default: on a queue set to landscape (4)
    // the chart would come out upside down at the foot of the page.
    JobOptions options;
    options.Add("orientation-requested", orientation == QPageLayout::Portrait ? "3" : "4");
    const QString refused =
        QStringLiteral("Der Drucker „%1“ hat den Auftrag nicht angenommen").arg(name_);
    int job = 0;
    if (Failed(cupsCreateDestJob(server.get(), dest_.get(), info_.get(), &job, kJobTitle,
                                 options.Count(), options.Options()))) {
      error = WithReason(refused);
      return false;
    }
    bool sent = cupsStartDestDocument(server.get(), dest_.get(), info_.get(), job, kJobTitle,
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    if (sent) {
      const bool written =
          cupsWriteRequestData(server.get(), pdf.constData(), static_cast<size_t>(pdf.size())) ==
          HTTP_STATUS_CONTINUE;
      // Read also after a write the server cut short: its answer says why.
      sent = !Failed(cupsFinishDestDocument(server.get(), dest_.get(), info_.get())) && written;
    }
    if (!sent) {
      error = WithReason(refused);
      // A job without its document would wait for it until the server gives up.
      cupsCancelDestJob(server.get(), dest_.get(), job);
    }
    return sent;
  }

 private:
  struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
  };
  struct FreeDestInfo {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
  };
  struct CloseConnection {
    void operator()(http_t* connection) const { httpClose(connection); }
  };

  // As long as CUPS itself waits for its server.
  static constexpr int kConnectMilliseconds = 30000;

  // `sentence` (without its full stop), followed by why, as CUPS says it of the call that failed
  // last: the server's own words, or what kept the program from reaching it.
  static QString WithReason(const QString& sentence) {
    const QString reason =
        Failed(cupsLastError()) ? QString::fromUtf8(cupsLastErrorString()).trimmed() : QString();
    if (reason.isEmpty()) {
      return sentence + QLatin1Char('.');
    }
    const bool ended = reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!'));
    return sentence + QStringLiteral(": ") + reason + (ended ? QString() : QStringLiteral("."));
  }

  QString name_;
  std::unique_ptr<cups_dest_t, FreeDest> dest_;
  std::unique_ptr<cups_dinfo_t, FreeDestInfo> info_;
};

}  // namespace

std::unique_ptr<PrinterJob> OpenDefaultQueue(QString& error) {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (printer.isNull()) {
    error = QStringLiteral("Es ist kein Drucker eingerichtet.");
    return nullptr;
  }
  auto queue = std::make_shared<Queue>(printer.printerName());
  const QPageLayout page = PageOf(printer);
  std::unique_ptr<PrinterJob> job;
  if (queue->IsKnown()) {
    job = BeginPdfJob(
        page, [queue, orientation = page.orientation()](const QByteArray& pdf, QString& reason) {
          return queue->Send(orientation, pdf, reason);
        });
  }
  if (!job) {
    error = QStringLiteral("Der Drucker „%1“ ist nicht bereit.").arg(printer.printerName());
  }
  return job;
}

}  // namespace bio
