#include "tests/fault_injection/fault_injection.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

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
  std::vector<Plan> plans;
  // The write to shorten: how many more writes on `shortenPart` until it comes, 0 for none, and
  // the bytes it writes, 0 for half.
  int shortenRemaining = 0;
  std::string shortenPart;
  std::size_t shortenTo = 0;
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
  // The chosen call first: it counts every call it matches.
  int error = 0;
  for (Plan& plan : state.plans) {
    if (plan.armed && plan.call == call && matches(plan.pathPart) &&
        (plan.every || --plan.remaining == 0)) {
      plan.armed = plan.every;
      ++plan.injected;
      error = plan.error;
      break;
    }
  }
  if (matches(state.recordPart)) {
    state.recorded.push_back({call, std::string(path), std::string(to), error != 0});
  }
  if (error != 0) {
    errno = error;
  }
  return error != 0;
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

// The path a name relative to `directory` stands for: the name itself where it is absolute or
// relative to the working directory, else the directory's path, a slash and the name. Empty
// for a directory opened without this library's knowledge.
std::string PathAt(int directory, const char* name) {
  if (name == nullptr) {
    return {};
  }
  if (directory == AT_FDCWD || name[0] == '/') {
    return name;
  }
  const std::string base = PathOf(directory);
  return base.empty() ? base : base + '/' + name;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// Opens through `open`, remembering the path of the new descriptor.
template <class Open>
int Opened(const std::string& path, Open open) {
  if (ShouldFail(Call::kOpen, path)) {
    return -1;
  }
  const int fd = open();
  if (fd >= 0 && fd < kMaxDescriptors) {
    std::lock_guard lock(TheState().mutex);
    TheState().paths[fd] = path;
    known[fd] = !path.empty();
  }
  return fd;
}

int Open(int (*next)(const char*, int, ...), const char* path, int flags, va_list arguments) {
  const mode_t mode = ModeArgument(flags, arguments);
  return Opened(path != nullptr ? path : "", [&] { return next(path, flags, mode); });
}

int OpenAt(int (*next)(int, const char*, int, ...), int directory, const char* path, int flags,
           va_list arguments) {
  const mode_t mode = ModeArgument(flags, arguments);
  return Opened(PathAt(directory, path), [&] { return next(directory, path, flags, mode); });
}

// The bytes the write of `count` on `path` is to write.
size_t WriteCount(std::string_view path, size_t count) {
  if (path.empty()) {
    return count;
  }
  std::lock_guard lock(TheState().mutex);
  State& state = TheState();
  if (state.shortenRemaining == 0 || !Contains(path, state.shortenPart) ||
      --state.shortenRemaining > 0) {
    return count;
  }
  if (state.shortenTo > 0) {
    return std::min(count, state.shortenTo);
  }
  return count > 1 ? count / 2 : count;
}

void Forget(int fd) {
  if (fd >= 0 && fd < kMaxDescriptors) {
    known[fd] = false;
  }
}

}  // namespace

void FailNth(Call call, int nth, int error, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().plans = {Plan{true, false, call, nth, error, std::move(pathPart), 0}};
}

void FailEvery(Call call, int error, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().plans = {Plan{true, true, call, 0, error, std::move(pathPart), 0}};
}

void AlsoFailEvery(Call call, int error, std::string pathPart) {
  std::lock_guard lock(TheState().mutex);
  TheState().plans.push_back(Plan{true, true, call, 0, error, std::move(pathPart), 0});
}

void ShortenNthWrite(int nth, std::string pathPart, std::size_t bytes) {
  std::lock_guard lock(TheState().mutex);
  TheState().shortenRemaining = nth;
  TheState().shortenPart = std::move(pathPart);
  TheState().shortenTo = bytes;
}

void Disarm() {
  std::lock_guard lock(TheState().mutex);
  TheState().shortenRemaining = 0;
  for (Plan& plan : TheState().plans) {
    plan.armed = false;
  }
}

int Injected() {
  std::lock_guard lock(TheState().mutex);
  int injected = 0;
  for (const Plan& plan : TheState().plans) {
    injected += plan.injected;
  }
  return injected;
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

// Every symbol is defined once under its own name, whatever the build's flags. With
// -D_FILE_OFFSET_BITS=64 (as Debian builds its 32-bit architectures) the headers redirect open,
// openat, their checking variants and ftruncate to the 64-bit symbols, so the plain ones are named
// by their symbols here; the program then calls open64, Qt always does, and other libraries may
// still call open.
extern "C" int PlainOpen(const char* path, int flags, ...) __asm__("open");
extern "C" int PlainOpenAt(int directory, const char* path, int flags, ...) __asm__("openat");
extern "C" int PlainOpenChecked(const char* path, int flags) __asm__("__open_2");
extern "C" int PlainOpenAtChecked(int directory, const char* path, int flags) __asm__("__openat_2");
extern "C" int PlainFtruncate(int fd, __off_t length) __asm__("ftruncate");

extern "C" int PlainOpen(const char* path, int flags, ...) {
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

extern "C" int PlainOpenAt(int directory, const char* path, int flags, ...) {
  static const auto next = fi::Next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = fi::OpenAt(next, directory, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
  static const auto next = fi::Next<int (*)(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = fi::OpenAt(next, directory, path, flags, arguments);
  va_end(arguments);
  return fd;
}

// Built with _FORTIFY_SOURCE (as Debian builds packages), an open whose flags are not known at
// compile time goes to these checking variants, which take no mode.
extern "C" int PlainOpenChecked(const char* path, int flags) {
  static const auto next = fi::Next<int (*)(const char*, int)>("__open_2");
  return fi::Opened(path != nullptr ? path : "", [&] { return next(path, flags); });
}

extern "C" int __open64_2(const char* path, int flags) {
  static const auto next = fi::Next<int (*)(const char*, int)>("__open64_2");
  return fi::Opened(path != nullptr ? path : "", [&] { return next(path, flags); });
}

extern "C" int PlainOpenAtChecked(int directory, const char* path, int flags) {
  static const auto next = fi::Next<int (*)(int, const char*, int)>("__openat_2");
  return fi::Opened(fi::PathAt(directory, path), [&] { return next(directory, path, flags); });
}

extern "C" int __openat64_2(int directory, const char* path, int flags) {
  static const auto next = fi::Next<int (*)(int, const char*, int)>("__openat64_2");
  return fi::Opened(fi::PathAt(directory, path), [&] { return next(directory, path, flags); });
}

extern "C" int close(int fd) {
  static const auto next = fi::Next<int (*)(int)>("close");
  const std::string path = fi::PathOf(fd);
  if (!path.empty()) {
    fi::Forget(fd);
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
  const std::string path = fi::PathOf(fd);
  if (fi::ShouldFail(Call::kWrite, path)) {
    return -1;
  }
  return next(fd, buffer, fi::WriteCount(path, count));
}

extern "C" int PlainFtruncate(int fd, __off_t length) {
  static const auto next = fi::Next<int (*)(int, __off_t)>("ftruncate");
  if (fi::ShouldFail(Call::kTruncate, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd, length);
}

extern "C" int ftruncate64(int fd, __off64_t length) {
  static const auto next = fi::Next<int (*)(int, __off64_t)>("ftruncate64");
  if (fi::ShouldFail(Call::kTruncate, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd, length);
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

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  static const auto next = fi::Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (fi::ShouldFail(Call::kRename, fi::PathAt(fromDirectory, from), fi::PathAt(toDirectory, to))) {
    return -1;
  }
  return next(fromDirectory, from, toDirectory, to);
}

// A directory stream closes its descriptor inside the C library, where close is not seen.
extern "C" int closedir(DIR* directory) {
  static const auto next = fi::Next<int (*)(DIR*)>("closedir");
  fi::Forget(dirfd(directory));
  return next(directory);
}

extern "C" int flock(int fd, int operation) {
  static const auto next = fi::Next<int (*)(int, int)>("flock");
  if (fi::ShouldFail(Call::kFlock, fi::PathOf(fd))) {
    return -1;
  }
  return next(fd, operation);
}
