// Print servers that fail as real ones do, for the print queue tests, on the loopback address:
// a proxy in front of the tests' own cupsd that holds the first answer on each connection (a
// slow server), or holds it for good (a server that accepts connections and never answers), and
// can stop cupsd in the middle of a job; and a port where nothing listens.
#pragma once

#include <sys/types.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace bio {

class HoldingProxy {
 public:
  // Passes each connection on to the CUPS server at the Unix socket `server` and holds the
  // server's first answer on it until `hold` has passed since the connection's first request.
  HoldingProxy(const QString& server, std::chrono::milliseconds hold);
  ~HoldingProxy();
  HoldingProxy(const HoldingProxy&) = delete;
  HoldingProxy& operator=(const HoldingProxy&) = delete;

  // "127.0.0.1:PORT", for CUPS_SERVER.
  QString Address() const;
  // The connections made to the proxy so far.
  int Connections() const { return connections_; }
  // Once the next answer of the server has been passed on, stops the process `server` (SIGSTOP);
  // callable from any thread.
  void StopServerAfterNextAnswer(pid_t server) { stopAfterAnswer_ = server; }

 private:
  void Run();

  QString server_;
  std::chrono::milliseconds hold_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::atomic<pid_t> stopAfterAnswer_{0};
  std::thread thread_;
};

// "127.0.0.1:PORT" of a port on which nothing listens, for CUPS_SERVER.
QString ClosedPort();

}  // namespace bio
