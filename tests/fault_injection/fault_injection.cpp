#include "tests/fault_injection/fault_injection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

namespace bio::fault_injection {
namespace {

struct Plan {
  bool armed = false;
  bool every = false;
  Call call = Call::kOpen;
  int remaining = 0;
  int error = 0;
  std::string pathPart;
  int injected = 0;
};

constexpr int kMaxDescriptors = 4096;

struct Action {
  Call call = Call::kOpen;
  std::function<void()> run;
  std::string pathPart;
};

struct State {
  std::mutex mutex;
  Plan plan;
  Action before;
  std::string recordPart;
  std::vector<Recorded> recorded;
  // The paths descriptors were opened with; write, fsync and close only see the descriptor.
  std::array<std::string, kMaxDescriptors> paths;
};

// Made on the first call, which may come before this library's static objects exist, and never
// destroyed: libraries close their files while the process exits.
State& TheState() {
  static State* const state = new State;
  return *state;
}

// Which descriptors have a path, so that the calls on every other one pass without the lock.
std::array<std::atomic<bool>, kMaxDescriptors> known{};

bool Contains(std::string_view path, const std::string& part) {
  return !part.empty() && path.find(part) != std::string_view::npos;
}

std::string PathOf(int fd) {
  if (fd < 0 || fd >= kMaxDescriptors || !known[fd].load()) {
    return {};
  }
  std::lock_guard lock(TheState().mutex);
  return TheState().paths[fd];
}

// Runs the test's action if this is its call, records the call if its path is watched, and
// tells whether it is the one to fail; errno is then set.
bool ShouldFail(Call call, std::string_view path, std::string_view to = {}) {
  if (path.empty()) {
    return false;
  }
  // A rename matches by either of its paths.
  const auto matches = [&](const std::string& part) {
    return Contains(path, part) || Contains(to, part);
  };
  State& state = TheState();
  std::function<void()> action;
  {
    std::lock_guard lock(state.mutex);
    Action& before = state.before;
    if (before.run && before.call == call && matches(before.pathPart)) {
      action = std::exchange(before.run, nullptr);
    }
  }
  if (action) {
    action();
  }
  std::lock_guard lock(state.mutex);
  Plan& plan = state.plan;
  const bool fail = plan.armed && plan.call == call && matches(plan.pathPart) &&
                    (plan.every || --plan.remaining == 0);
  if (fail) {
    plan.armed = plan.every;
    ++plan.injected;
  }
  if (matches(state.recordPart)) {
    state.recorded.push_back({call, std::string(path), std::string(to), fail});
  }
  if (fail) {
    errno = plan.error;
  }
  return fail;
}

template <class Function>
Function Next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "fault_injection: no next %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

int Open(int (*next)(const char*, int, ...), const char* path, int flags, va_list arguments) {
  const mode_t mode =
      (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  if (ShouldFail(Call::kOpen, path != nullptr ? path : "")) {
    return -1;
  }
  const int fd = next(path, flags, mode);
  if (fd >= 0 && fd < kMaxDescriptors) {
    std::lock_guard lock(TheState().mutex);
    TheState().paths[fd] = path;
    known[fd] = true;
  }
  return fd;
}

}  // namespace

void FailNth(Call call, int nth, int error, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().plan = Plan{true, false, call, nth, error, std::move(pathPart), 0};
}

void FailEvery(Call call, int error, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().plan = Plan{true, true, call, 0, error, std::move(pathPart), 0};
}

void Disarm() {
  std::lock_guard lock(TheState().mutex);
  TheState().plan.armed = false;
}

int Injected() {
  std::lock_guard lock(TheState().mutex);
  return TheState().plan.injected;
}

void RunBefore(Call call, std::function<void()> action, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().before = Action{call, std::move(action), std::move(pathPart)};
}

void Record(std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().recordPart = std::move(pathPart);
  TheState().recorded.clear();
}

std::vector<Recorded> RecordedCalls() {
  std::lock_guard lock(TheState().mutex);
  return TheState().recorded;
}

}  // namespace bio::fault_injection

using bio::fault_injection::Call;
namespace fi = bio::fault_injection;

// The program's own code calls open; Qt calls open64.
extern "C" int open(const char* path, int flags, ...) {
  static const auto next = fi::Next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = fi::Open(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto next = fi::Next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = fi::Open(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int close(int fd) {
  static const auto next = fi::Next<int (*)(int)>("close");
  const std::string path = fi::PathOf(fd);
  if (!path.empty()) {
    fi::known[fd] = false;
  }
  const bool fail = fi::ShouldFail(Call::kClose, path);
  const int error = errno;
  const int result = next(fd);
  if (fail) {
    errno = error;
    return -1;
  }
  return result;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = fi::Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fi::ShouldFail(Call::kWrite, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  static const auto next = fi::Next<int (*)(int)>("fsync");
  if (fi::ShouldFail(Call::kFsync, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto next = fi::Next<int (*)(const char*, const char*)>("rename");
  if (fi::ShouldFail(Call::kRename, from != nullptr ? from : "", to != nullptr ? to : "")) {
    return -1;
  }
  return next(from, to);
}

extern "C" int flock(int fd, int operation) {
  static const auto next = fi::Next<int (*)(int, int)>("flock");
  if (fi::ShouldFail(Call::kFlock, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd, operation);
}
