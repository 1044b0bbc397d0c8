#include "printing/print_queue.h"

#include <cups/cups.h>

#include <QApplication>
#include <QInputDialog>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "printing/printer.h"

namespace bio {
namespace {

using Clock = std::chrono::steady_clock;

// How long the server may keep each step of the job waiting (finding the default printer,
// reading its paper, creating the job, taking the document) before the user is told that it did
// not answer: longer than a busy server or a printer waking from sleep takes, short enough that
// the user hears of a hung one in half a minute.
constexpr std::chrono::seconds kAnswerLimit(30);

// libcups tells a server out of reach as server-error-service-unavailable.
constexpr char kUnreachable[] = "Der Druckserver ist nicht erreichbar";

bool Failed(ipp_status_t status) {
  return status > IPP_STATUS_OK_CONFLICTING;
}

// The page of the queue's default paper, upright as the queue defines the size (Letter, A4, or a
// sheet wider than high such as Ledger), less the margins its printer cannot print on and at
// least 10 points, so that a printer said to print to every edge does not lose the chart's edge.
QPageLayout PageOf(http_t* server, cups_dest_t* dest, cups_dinfo_t* info) {
  ipp_t* media = ippGetCollection(cupsFindDestDefault(server, dest, info, "media-col"), 0);
  ipp_t* size =
      ippGetCollection(ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
  // IPP gives lengths in hundredths of a millimetre.
  const auto points = [](ipp_t* in, const char* name) {
    return ippGetInteger(ippFindAttribute(in, name, IPP_TAG_INTEGER), 0) * 72.0 / 2540;
  };
  const auto margin = [&](const char* name) { return std::max(points(media, name), 10.0); };
  const QSizeF paper(points(size, "x-dimension"), points(size, "y-dimension"));
  // A queue that names no default paper gets A4, the paper of the program's users.
  return QPageLayout(
      paper.isEmpty() ? QPageSize(QPageSize::A4) : QPageSize(paper, QPageSize::Point),
      QPageLayout::Portrait,
      QMarginsF(margin("media-left-margin"), margin("media-top-margin"),
                margin("media-right-margin"), margin("media-bottom-margin")));
}

// A password asked on the window's thread for the job's thread, which waits for the answer.
class PasswordQuestion {
 public:
  // On the window's thread: asks the user over `window`, unless the job no longer waits.
  void Ask(QWidget* window, const QString& prompt) {
    if (const std::lock_guard lock(mutex_); abandoned_) {
      return;
    }
    bool given = false;
    const QString password =
        QInputDialog::getText(window, QStringLiteral("Anmeldung am Druckserver"), prompt,
                              QLineEdit::Password, QString(), &given);
    const std::lock_guard lock(mutex_);
    if (given) {
      password_ = password.toUtf8();
    }
    answered_ = true;
    changed_.notify_all();
  }

  // On the job's thread: the password, or nothing when the user cancelled or the job stops.
  std::optional<QByteArray> Answer(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [this] { return answered_; });
    abandoned_ = true;
    return password_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool answered_ = false;
  bool abandoned_ = false;
  std::optional<QByteArray> password_;
};

// The job's conversation with the print server, on the job's thread, over one connection: a
// server slow to answer a connection's first request is slow once.
class Conversation {
 public:
  Conversation(std::stop_token stop, QPointer<QWidget> window)
      : stop_(std::move(stop)), window_(std::move(window)) {}

  // Prints the page `draw` draws; why it was not printed, or nothing.
  QString Print(const PageDrawing& draw) {
    // libcups keeps the callback for each thread; without one it would ask on the terminal.
    cupsSetPasswordCB2(AskPassword, this);
    int cancelConnect = 0;
    const std::stop_callback onStop(stop_, [&] { std::atomic_ref(cancelConnect).store(1); });
    StartStep();
    server_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               std::chrono::milliseconds(kAnswerLimit).count(), &cancelConnect));
    if (!server_) {
      return Failure(QString::fromUtf8(kUnreachable));
    }
    // While libcups waits for the server, it asks every second whether to go on.
    httpSetTimeout(server_.get(), 1, KeepWaiting, this);
    StartStep();
    dest_.reset(cupsGetNamedDest(server_.get(), nullptr, nullptr));
    if (!dest_ || cancelled_) {
      return Failure(QStringLiteral("Es ist kein Drucker eingerichtet"));
    }
    printer_ = QString::fromUtf8(dest_->name);
    StartStep();
    info_.reset(cupsCopyDestInfo(server_.get(), dest_.get()));
    if (!info_ || cancelled_) {
      return Failure(QStringLiteral("Der Drucker „%1“ ist nicht bereit").arg(printer_));
    }
    return PrintPdf(PageOf(server_.get(), dest_.get(), info_.get()), draw,
                    [this](const QByteArray& pdf) { return Send(pdf); });
  }

 private:
  // Hands the document `pdf` to the queue as one job; why the queue did not take it, or nothing.
  QString Send(const QByteArray& pdf) {
    // A job that names no orientation takes the queue's default: on a queue set to landscape the
    // upright page would come out turned.
    cups_option_t portrait{const_cast<char*>("orientation-requested"), const_cast<char*>("3")};
    int job = 0;
    StartStep();
    if (Failed(cupsCreateDestJob(server_.get(), dest_.get(), info_.get(), &job, kJobTitle, 1,
                                 &portrait))) {
      return Failure(
          QStringLiteral("Der Drucker „%1“ hat den Auftrag nicht angenommen").arg(printer_));
    }
    StartStep();
    bool sent = cupsStartDestDocument(server_.get(), dest_.get(), info_.get(), job, kJobTitle,
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    if (sent) {
      const bool written =
          cupsWriteRequestData(server_.get(), pdf.constData(), static_cast<size_t>(pdf.size())) ==
          HTTP_STATUS_CONTINUE;
      // Read also after a write the server cut short: its answer says why.
      sent = !Failed(cupsFinishDestDocument(server_.get(), dest_.get(), info_.get())) && written;
    }
    if (sent) {
      return QString();
    }
    const QString failure =
        Failure(QStringLiteral("Der Drucker „%1“ hat das Dokument nicht angenommen").arg(printer_));
    // A job without its document would wait for it until the server gives up; a server that has
    // stopped answering is not asked again.
    if (!silent_ && !stop_.stop_requested()) {
      StartStep();
      cupsCancelDestJob(server_.get(), dest_.get(), job);
    }
    return failure;
  }

  // Why the step that just failed did, for the user: the server's silence, a login refused or
  // cancelled, or a server out of reach, whichever step they broke; else `sentence` (without its
  // full stop), the step's own failure. CUPS's reason follows where it gives one.
  QString Failure(QString sentence) const {
    if (silent_) {
      return QStringLiteral("Der Druckserver hat nicht geantwortet.");
    }
    const ipp_status_t status = cupsLastError();
    if (cancelled_ || status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED ||
        (status >= IPP_STATUS_ERROR_FORBIDDEN && status <= IPP_STATUS_ERROR_NOT_AUTHORIZED)) {
      sentence = QStringLiteral("Der Zugang zum Druckserver wurde verweigert oder abgebrochen");
    } else if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      sentence = QString::fromUtf8(kUnreachable);
    }
    const QString reason =
        Failed(status) ? QString::fromUtf8(cupsLastErrorString()).trimmed() : QString();
    if (reason.isEmpty()) {
      return sentence + QLatin1Char('.');
    }
    const bool ended = reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!'));
    return sentence + QStringLiteral(": ") + reason + (ended ? QString() : QStringLiteral("."));
  }

  void StartStep() { deadline_ = Clock::now() + kAnswerLimit; }

  static int KeepWaiting(http_t*, void* data) {
    auto& self = *static_cast<Conversation*>(data);
    self.silent_ = !self.stop_.stop_requested() && Clock::now() >= self.deadline_;
    return self.stop_.stop_requested() || self.silent_ ? 0 : 1;
  }

  // libcups's question for a password, asked of the user on the window's thread in the
  // program's own words. One Cancel ends the job, where libcups would ask again for each request.
  static const char* AskPassword(const char*, http_t*, const char*, const char*, void* data) {
    auto& self = *static_cast<Conversation*>(data);
    if (self.cancelled_) {
      return nullptr;
    }
    const auto question = std::make_shared<PasswordQuestion>();
    const QString prompt =
        QStringLiteral("Kennwort für „%1“ am Druckserver:").arg(QString::fromUtf8(cupsUser()));
    QMetaObject::invokeMethod(
        qApp, [question, prompt, window = self.window_] { question->Ask(window, prompt); },
        Qt::QueuedConnection);
    const std::optional<QByteArray> password = question->Answer(self.stop_);
    self.cancelled_ = !password;
    self.password_ = password.value_or(QByteArray());
    // The time the user took was not the server's.
    self.StartStep();
    return self.cancelled_ ? nullptr : self.password_.constData();
  }

  std::stop_token stop_;
  QPointer<QWidget> window_;
  Clock::time_point deadline_;
  bool silent_ = false;     // a step's time passed without the server's answer
  bool cancelled_ = false;  // the user cancelled a password prompt
  QByteArray password_;
  std::unique_ptr<http_t, decltype(&httpClose)> server_{nullptr, httpClose};
  std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> dest_{
      nullptr, [](cups_dest_t* dest) { cupsFreeDests(1, dest); }};
  std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info_{nullptr, cupsFreeDestInfo};
  QString printer_;
};

// A job on the default queue: a child of its window, on the window's thread, whose conversation
// runs on a thread of its own. Its end stops the conversation and waits for that thread.
class QueueJob : public QObject {
 public:
  QueueJob(QWidget& window, PageDrawing draw, PrintDone done)
      : QObject(&window), window_(&window), draw_(std::move(draw)), done_(std::move(done)) {}

 private:
  QPointer<QWidget> window_;
  PageDrawing draw_;
  PrintDone done_;
  // Last: stopped and joined before the rest goes.
  std::jthread worker_{[this](std::stop_token stop) {
    const QString failure = Conversation(std::move(stop), window_).Print(draw_);
    const auto tell = [this, failure] {
      deleteLater();
      done_(failure);
    };
    QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
  }};
};

}  // namespace

void PrintOnDefaultQueue(QWidget& window, PageDrawing draw, PrintDone done) {
  new QueueJob(window, std::move(draw), std::move(done));
}

}  // namespace bio
