// The 28-day chart: zero axis, target-day line, day ticks with five date labels and the three
// curves with their names, drawn from the model's state onto any drawing surface. The screen and
// the printed page differ only in their ChartStyle: margins, colours and line widths.
//
// Layout values are in twips. They are kept in 32 bits rather than 16 so that a chart on a
// screen wider or taller than 32767 twips (2184 pixels) stays correct.
#pragma once

#include <cstdint>

#include "forms/drawing_surface.h"
#include "model/biorhythm.h"

namespace bio {

struct ChartLayout {
  std::int32_t x0 = 0;  // left edge of the chart
  std::int32_t y0 = 0;  // top of the curve band
  std::int32_t h = 0;   // height of the curve band
  std::int32_t w = 0;   // width of the chart
  std::int32_t xc = 0;  // x of the target-day line
  std::int32_t yc = 0;  // y of the zero axis
  float step = 0;       // distance between two days
};

// The classic 16-colour palette, numbers 0 to 15.
Rgb PaletteColor(int number);

// Palette numbers of the screen's colour schemes: the base of the curve colours.
inline constexpr std::int16_t kLightScheme = 4;
inline constexpr std::int16_t kDarkScheme = 9;

struct ChartStyle {
  ChartLayout layout;
  bool clear = false;          // start from the background (the screen) or draw onto paper
  int axisWidth = 0;           // pixels for axis and target-day line; 0 keeps the device's width
  std::int32_t targetTop = 0;  // the target-day line's ends
  std::int32_t targetBottom = 0;
  int labelColor = 0;       // palette number of the date labels and their ticks
  int firstCurveColor = 0;  // palette number of Körper's curve; Gefühl and Geist follow it
};

// The screen's chart, filling the inner area of its picture box with margins of 100 above and
// 200 below the curve band, in the scheme with the given base (kLightScheme or kDarkScheme).
ChartStyle ScreenChartStyle(int innerWidth, int innerHeight, int colorBase);

// The printed chart: the middle three quarters of the page's width and a quarter of its height,
// an eighth of the width below the top, in fixed colours whatever the screen shows.
ChartStyle PrintedChartStyle(int pageWidth, int pageHeight);

// Draws the chart of `state` in the given style.
void DrawChart(DrawingSurface& surface, const BioState& state, const ChartStyle& style);

}  // namespace bio
