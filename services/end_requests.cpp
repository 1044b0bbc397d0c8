/*
 * Turns signals into events: the handler writes to a pipe, whose read end wakes a notifier that
 * runs the exit sequence on the event loop. A session's end runs the same sequence directly, so it
 * may run more than once.
 */
#include "services/end_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace bio {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalToPipe(int signalNumber) {
  // The handler may interrupt code that has yet to read errno, which write could change.
  const int savedErrno = errno;
  const char byte = static_cast<char>(signalNumber);
  // A full pipe already holds a request to end; this one may be dropped.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void EndOnRequest(std::function<void()> exitSequence) {
  QCoreApplication* application = QCoreApplication::instance();
  QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, application,
                   [exitSequence](QSessionManager&) { exitSequence(); });

  // Non-blocking, so neither the handler's write nor the final read of the draining loop can hang.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("biorhythmus: pipe2");
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, application, [exitSequence] {
    char bytes[16];
    // Empties the pipe, so signals that came together run the sequence once.
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    exitSequence();
  });
  // Installed last: the handler needs the open pipe.
  struct sigaction action {};
  action.sa_handler = WriteSignalToPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace bio
