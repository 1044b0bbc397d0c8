// One chart redraw into a picture box's backing image: at the designed size and full screen on a
// 3840 x 2160 display. The box is shown, as in the window: a hidden one only keeps the drawing
// for its first paint. The time grows with the picture's area (clearing the image, the long
// lines), so each run reports its area and the pixels drawn per second too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "forms/controls.h"
#include "main_window/chart.h"
#include "services/application.h"

namespace bio {
namespace {

void BM_ChartRedraw(benchmark::State& state) {
  PictureBox picture;
  picture.SetBackColor(Qt::black);
  picture.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  picture.show();
  if (!QTest::qWaitForWindowExposed(&picture)) {
    state.SkipWithError("the picture box was not shown");
    return;
  }
  const QSize inner = picture.contentsRect().size() * picture.devicePixelRatio();
  const double pixels = static_cast<double>(inner.width()) * inner.height();
  const BioState chart = Compute("24.03.1975", "13.12.2026", ",").state;
  for (auto _ : state) {
    picture.Draw([&](DrawingSurface& surface) {
      DrawChart(surface, chart,
                ScreenChartStyle(surface.InnerWidth(), surface.InnerHeight(), kDarkScheme));
    });
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = pixels;
  state.counters["pixels_per_second"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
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
