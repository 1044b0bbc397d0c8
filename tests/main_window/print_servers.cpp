/*
 * Relays bytes between TCP clients on the loopback address and a server on a Unix socket, with one
 * thread polling all the sockets. The constructor opens the listener and the wake pipe before it
 * starts that thread; the destructor writes to the pipe, and the thread closes its links and
 * returns. Each accepted client is paired with its own server connection in a Link, which lives
 * only inside the thread's loop. The connection count and the process to stop are atomics, as
 * other threads use them while the loop runs.
 */
#include "tests/main_window/print_servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

namespace bio {
namespace {

using Clock = std::chrono::steady_clock;

// A socket listening on 127.0.0.1 at a port the kernel chooses, and that port.
int ListenOnLoopback(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which makes bind pick a free one; getsockname then reads back which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    qFatal("no socket to listen on: %s", std::strerror(errno));
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Writes all of `data`; false when the other end has gone.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished reader into an
    // error instead of a SIGPIPE that would end the process.
    const ssize_t written = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// A client's connection and the proxy's own to the server.
struct Link {
  int client = -1;
  int server = -1;
  std::optional<Clock::time_point> firstRequest;
  bool answered = false;
};

}  // namespace

HoldingProxy::HoldingProxy(const QString& server, std::chrono::milliseconds hold)
    : server_(server), hold_(hold) {
  listener_ = ListenOnLoopback(port_);
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    qFatal("no pipe: %s", std::strerror(errno));
  }
  thread_ = std::thread([this] { Run(); });
}

HoldingProxy::~HoldingProxy() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
  // Joined before the descriptors are closed, as the thread polls them until it returns.
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
  close(listener_);
}

QString HoldingProxy::Address() const {
  return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void HoldingProxy::Run() {
  std::list<Link> links;
  const auto end = [](Link& link) {
    close(link.client);
    close(link.server);
    // Marks the link for remove_if after the loop, so that the list keeps matching the polled
    // entries meanwhile.
    link.client = link.server = -1;
  };
  for (;;) {
    // Rebuilt each round: the listener and the pipe come first, then two entries per link, so the
    // third link has entries 6 and 7.
    std::vector<pollfd> polled{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int timeout = -1;
    const Clock::time_point now = Clock::now();
    for (const Link& link : links) {
      const bool holding =
          !link.answered && (!link.firstRequest || now < *link.firstRequest + hold_);
      if (holding && link.firstRequest) {
        // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and spin until the
        // hold ended.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*link.firstRequest + hold_ - now);
        timeout = timeout < 0 ? static_cast<int>(left.count())
                              : std::min(timeout, static_cast<int>(left.count()));
      }
      polled.push_back({link.client, POLLIN, 0});
      // While holding, an answer waits unread in the socket and does not wake poll.
      polled.push_back({link.server, static_cast<short>(holding ? 0 : POLLIN), 0});
    }
    if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
      qFatal("poll: %s", std::strerror(errno));
    }
    if (polled[1].revents != 0) {
      for (Link& link : links) {
        end(link);
      }
      return;
    }
    std::size_t index = 2;
    char buffer[65536];
    for (Link& link : links) {
      const pollfd& client = polled[index++];
      const pollfd& server = polled[index++];
      if ((client.revents & (POLLIN | POLLHUP)) != 0) {
        const ssize_t got = read(link.client, buffer, sizeof buffer);
        // Keeps the first request's time, so later data from the client does not extend the hold.
        link.firstRequest = link.firstRequest.value_or(Clock::now());
        if (got <= 0 || !WriteAll(link.server, buffer, got)) {
          end(link);
          continue;
        }
      }
      if ((server.revents & (POLLIN | POLLHUP)) != 0) {
        const ssize_t got = read(link.server, buffer, sizeof buffer);
        if (got <= 0 || !WriteAll(link.client, buffer, got)) {
          end(link);
          continue;
        }
        link.answered = true;
        // The exchange clears the request, so one call stops the process once, after these bytes
        // have gone to the client.
        if (const pid_t stop = stopAfterAnswer_.exchange(0); stop != 0) {
          kill(stop, SIGSTOP);
        }
      }
    }
    links.remove_if([](const Link& link) { return link.client < 0; });
    // Accepted after the links are served, as a new link has no polled entries this round.
    if (polled[0].revents != 0) {
      Link link;
      link.client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      link.server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const QByteArray path = server_.toLocal8Bit();
      std::memcpy(address.sun_path, path.constData(),
                  std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
      if (link.client < 0 ||
          connect(link.server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        qFatal("no connection to pass on to %s: %s", path.constData(), std::strerror(errno));
      }
      ++connections_;
      links.push_back(link);
    }
  }
}

QString ClosedPort() {
  int port = 0;
  close(ListenOnLoopback(port));
  return QStringLiteral("127.0.0.1:%1").arg(port);
}

}  // namespace bio
