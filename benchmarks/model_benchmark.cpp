// One full Compute as the main window runs it: both checks, the state, the 3 x 28 curve table
// and both lines.
#include <benchmark/benchmark.h>

#include "model/biorhythm.h"

namespace {

void BM_Compute(benchmark::State& state) {
  for (auto _ : state) {
    bio::ComputeResult result = bio::Compute("14.03.1879", "18.04.1955", ",");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Compute);

}  // namespace
