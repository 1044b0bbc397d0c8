// Start-up to the first painted chart, against a minimal Qt Widgets program showing one empty
// window and one showing a line of text, all as fresh processes measured the same way in the same
// run. Wall time is the benchmark's time; peak memory (maximum resident set) is reported as a
// counter in KiB.
//
// Run one after the other, the three figures also carry whatever drift the machine's speed has
// between them; the paired benchmark starts the program and the window with text in turn and
// reports the median of the pairs' ratios: of wall time, of processor time (user and system,
// which waits for a processor shared with other work do not lengthen) and of peak memory.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string ProbePath() {
  return STARTUP_PROBE_PATH;
}

struct ProbeRun {
  double seconds = 0;     // wall time, from the start to the exit
  double cpuSeconds = 0;  // processor time, user and system
  long peakKiB = 0;       // maximum resident set
};

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the probe once, as a fresh process.
ProbeRun RunProbe(const char* mode) {
  const auto start = std::chrono::steady_clock::now();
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
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return {seconds.count(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

void Startup(benchmark::State& state, const char* mode) {
  long peak = 0;
  for (auto _ : state) {
    peak = RunProbe(mode).peakKiB;
  }
  state.counters["peak_KiB"] = static_cast<double>(peak);
}

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void BM_StartupBiorhythmusOverMinimalWithText(benchmark::State& state) {
  std::vector<double> time;
  std::vector<double> cpu;
  std::vector<double> memory;
  for (auto _ : state) {
    const ProbeRun program = RunProbe("program");
    const ProbeRun minimal = RunProbe("minimal-text");
    time.push_back(program.seconds / minimal.seconds);
    cpu.push_back(program.cpuSeconds / minimal.cpuSeconds);
    memory.push_back(static_cast<double>(program.peakKiB) / static_cast<double>(minimal.peakKiB));
  }
  state.counters["time_ratio"] = Median(time);
  state.counters["cpu_ratio"] = Median(cpu);
  state.counters["peak_ratio"] = Median(memory);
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
BENCHMARK(BM_StartupBiorhythmusOverMinimalWithText)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60);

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
  // What a run may have saved there goes with the directory.
  std::remove("Bio.ini");
  return chdir("/") == 0 && rmdir(scratch) == 0 ? 0 : 1;
}
