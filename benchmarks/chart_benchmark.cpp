// One chart redraw into a picture box's backing image: at the designed size and full screen on a
// 3840 x 2160 display.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "main_window/chart.h"
#include "platform/application.h"
#include "platform/controls.h"

namespace bio {
namespace {

void BM_ChartRedraw(benchmark::State& state) {
  PictureBox picture;
  picture.SetBackColor(Qt::black);
  picture.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const BioState chart = Compute("24.03.1975", "13.12.2026", ",").state;
  for (auto _ : state) {
    picture.Draw([&](DrawingSurface& surface) {
      DrawChart(surface, chart,
                ScreenChartStyle(surface.InnerWidth(), surface.InnerHeight(), kDarkScheme));
    });
    benchmark::ClobberMemory();
  }
}
// The designed picture box is 9495 x 3735 twips; the full-screen one fills a 4K window.
BENCHMARK(BM_ChartRedraw)->Args({633, 249})->Args({3819, 2037})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bio

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
