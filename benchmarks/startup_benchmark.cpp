// Start-up to the first painted chart, against a minimal Qt Widgets program showing one empty
// window and one showing a line of text, all as fresh processes measured the same way in the same
// run. Wall time is the benchmark's time; peak memory (maximum resident set) is reported as a
// counter in KiB.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace {

std::string ProbePath() {
  return STARTUP_PROBE_PATH;
}

// Runs the probe once and returns its peak resident memory in KiB.
long RunProbe(const char* mode) {
  const std::string path = ProbePath();
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::abort();
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::abort();
  }
  return usage.ru_maxrss;
}

void Startup(benchmark::State& state, const char* mode) {
  long peak = 0;
  for (auto _ : state) {
    peak = RunProbe(mode);
  }
  state.counters["peak_KiB"] = static_cast<double>(peak);
}

void BM_StartupMinimalQtWindow(benchmark::State& state) {
  Startup(state, "minimal");
}
void BM_StartupMinimalQtWindowWithText(benchmark::State& state) {
  Startup(state, "minimal-text");
}
void BM_StartupBiorhythmus(benchmark::State& state) {
  Startup(state, "program");
}

BENCHMARK(BM_StartupMinimalQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupMinimalQtWindowWithText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupBiorhythmus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char* argv[]) {
  // Headless unless told otherwise, and in a scratch directory so no Bio.ini is touched.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char scratch[] = "/tmp/bio-startup-XXXXXX";
  if (!mkdtemp(scratch) || chdir(scratch) != 0) {
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
