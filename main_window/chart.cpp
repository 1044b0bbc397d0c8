#include "main_window/chart.h"

#include <array>

#include "model/number_text.h"

namespace bio {
namespace {

constexpr int kAxisColor = 8;
constexpr int kTickHalfLength = 45;

// Days whose tick carries a date label: 4, 9, 14, 19 and 24, so the labels show the days 10 and
// 5 before the target day, the target day, and 5 and 10 after it.
constexpr bool IsLabelledDay(int i) {
  return i % 5 == 4;
}

// A band `w` wide and `h` high from (x0, y0), its target-day line and zero axis through its
// middle.
ChartLayout Band(std::int32_t x0, std::int32_t y0, std::int32_t w, std::int32_t h) {
  const float step = static_cast<float>(w) / kChartDays;
  return {x0, y0, h, w, RoundToInt32(x0 + w / 2.0), RoundToInt32(y0 + h / 2.0), step};
}

}  // namespace

Rgb PaletteColor(int number) {
  static constexpr std::array<Rgb, 16> kPalette{{
      {0, 0, 0},
      {0, 0, 128},
      {0, 128, 0},
      {0, 128, 128},
      {128, 0, 0},
      {128, 0, 128},
      {128, 128, 0},
      {192, 192, 192},
      {128, 128, 128},
      {0, 0, 255},
      {0, 255, 0},
      {0, 255, 255},
      {255, 0, 0},
      {255, 0, 255},
      {255, 255, 0},
      {255, 255, 255},
  }};
  return kPalette.at(static_cast<std::size_t>(number));
}

ChartStyle ScreenChartStyle(int innerWidth, int innerHeight, int colorBase) {
  ChartStyle style;
  style.layout = Band(0, 100, RoundToInt32(innerWidth),
                      RoundToInt32(static_cast<double>(innerHeight) - 100 - 200));
  style.clear = true;
  style.axisWidth = 2;
  // Over the whole inner height.
  style.targetTop = style.layout.y0 - 100;
  style.targetBottom = style.layout.y0 + 200 + style.layout.h;
  style.labelColor = 9;
  style.firstCurveColor = colorBase;
  return style;
}

ChartStyle PrintedChartStyle(int pageWidth, int pageHeight) {
  ChartStyle style;
  style.layout = Band(RoundToInt32(pageWidth / 8.0), RoundToInt32(pageWidth / 8.0),
                      RoundToInt32(pageWidth * 3.0 / 4.0), RoundToInt32(pageHeight / 4.0));
  // Over the curve band only.
  style.targetTop = style.layout.y0;
  style.targetBottom = style.layout.y0 + style.layout.h;
  style.labelColor = 3;
  style.firstCurveColor = 0;
  return style;
}

void DrawChart(DrawingSurface& surface, const BioState& state, const ChartStyle& style) {
  const ChartLayout& l = style.layout;
  if (style.clear) {
    surface.Clear();
  }
  surface.SetDrawStyle(DrawStyle::kSolid);
  surface.SetForeColor(PaletteColor(kAxisColor));
  if (style.axisWidth > 0) {
    surface.SetDrawWidth(style.axisWidth);
  }
  surface.Line(l.x0, l.yc, l.x0 + l.w, l.yc);
  surface.Line(l.xc, style.targetTop, l.xc, style.targetBottom);
  if (style.axisWidth > 0) {
    surface.SetDrawWidth(1);
  }

  // Each date label is printed where the previous tick ended, so it starts one day to the left
  // of its own tick, just below the axis.
  for (int i = 1; i <= kChartDays; ++i) {
    if (IsLabelledDay(i)) {
      surface.SetForeColor(PaletteColor(style.labelColor));
      const std::string label = ShortDateText(state.TargetDay - kChartDays / 2 + i);
      if (!label.empty()) {
        surface.Print(label);
      }
    } else {
      surface.SetForeColor(PaletteColor(kAxisColor));
    }
    const float x = l.x0 + i * l.step;
    surface.Line(x, l.yc - kTickHalfLength, x, l.yc + kTickHalfLength);
  }

  const float h = static_cast<float>(l.h);
  for (int c = 0; c < static_cast<int>(kCycles.size()); ++c) {
    const auto& values = state.CurveValue[static_cast<std::size_t>(c)];
    surface.SetForeColor(PaletteColor(style.firstCurveColor + c));
    surface.SetDrawStyle(static_cast<DrawStyle>(c));
    for (int j = 2; j <= kChartDays; ++j) {
      const std::int32_t a = RoundToInt32(values[static_cast<std::size_t>(j - 2)] * h);
      const std::int32_t b = RoundToInt32(values[static_cast<std::size_t>(j - 1)] * h);
      surface.Line(l.x0 + (j - 1) * l.step, static_cast<float>(l.yc - a / 2), l.x0 + j * l.step,
                   static_cast<float>(l.yc - b / 2));
      // Each name sits at the end of its curve's segment: Körper at day 5, Gefühl 10, Geist 15.
      if (j == 5 * (c + 1)) {
        surface.Print(state.CycleName[static_cast<std::size_t>(c)]);
      }
    }
  }
}

}  // namespace bio
