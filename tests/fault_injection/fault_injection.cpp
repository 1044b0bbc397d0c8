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
#include <mutex>

namespace bio::fault_injection {
namespace {

struct Plan {
  bool armed = false;
  Call call = Call::kOpen;
  int remaining = 0;
  int error = 0;
  std::string pathPart;
  int injected = 0;
};

std::mutex planMutex;
Plan plan;

// Descriptors opened on a matching path; write and fsync only see the descriptor.
constexpr int kMaxDescriptors = 4096;
std::array<std::atomic<bool>, kMaxDescriptors> watched{};

bool Matches(const char* path) {
  return path != nullptr && !plan.pathPart.empty() &&
         std::string_view(path).find(plan.pathPart) != std::string_view::npos;
}

bool IsWatched(int fd) {
  return fd >= 0 && fd < kMaxDescriptors && watched[fd].load();
}

// True when this call is the one to fail; errno is then set.
bool ShouldFail(Call call, bool matches) {
  std::lock_guard lock(planMutex);
  if (!plan.armed || plan.call != call || !matches || --plan.remaining > 0) {
    return false;
  }
  plan.armed = false;
  ++plan.injected;
  errno = plan.error;
  return true;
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

}  // namespace

void FailNth(Call call, int nth, int error, std::string pathPart) {
  std::lock_guard lock(planMutex);
  plan = Plan{true, call, nth, error, std::move(pathPart), 0};
}

void Disarm() {
  std::lock_guard lock(planMutex);
  plan.armed = false;
}

int Injected() {
  std::lock_guard lock(planMutex);
  return plan.injected;
}

}  // namespace bio::fault_injection

using bio::fault_injection::Call;

namespace bio::fault_injection {
namespace {

int Open(int (*next)(const char*, int, ...), const char* path, int flags, va_list arguments) {
  const mode_t mode =
      (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
  bool matches = false;
  {
    std::lock_guard lock(planMutex);
    matches = Matches(path);
  }
  if (ShouldFail(Call::kOpen, matches)) {
    return -1;
  }
  const int fd = next(path, flags, mode);
  if (fd >= 0 && fd < kMaxDescriptors) {
    watched[fd] = matches;
  }
  return fd;
}

}  // namespace
}  // namespace bio::fault_injection

// The program's own code calls open; Qt calls open64.
extern "C" int open(const char* path, int flags, ...) {
  static const auto next = bio::fault_injection::Next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = bio::fault_injection::Open(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto next = bio::fault_injection::Next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = bio::fault_injection::Open(next, path, flags, arguments);
  va_end(arguments);
  return fd;
}

extern "C" int close(int fd) {
  static const auto next = bio::fault_injection::Next<int (*)(int)>("close");
  if (fd >= 0 && fd < bio::fault_injection::kMaxDescriptors) {
    bio::fault_injection::watched[fd] = false;
  }
  return next(fd);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next =
      bio::fault_injection::Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (bio::fault_injection::ShouldFail(Call::kWrite, bio::fault_injection::IsWatched(fd))) {
    return -1;
  }
  return next(fd, buffer, count);
}

extern "C" int fsync(int fd) {
  static const auto next = bio::fault_injection::Next<int (*)(int)>("fsync");
  if (bio::fault_injection::ShouldFail(Call::kFsync, bio::fault_injection::IsWatched(fd))) {
    return -1;
  }
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static const auto next = bio::fault_injection::Next<int (*)(const char*, const char*)>("rename");
  bool matches = false;
  {
    std::lock_guard lock(bio::fault_injection::planMutex);
    matches = bio::fault_injection::Matches(from) || bio::fault_injection::Matches(to);
  }
  if (bio::fault_injection::ShouldFail(Call::kRename, matches)) {
    return -1;
  }
  return next(from, to);
}
