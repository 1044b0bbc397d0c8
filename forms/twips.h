// Twips are the unit of every layout table and of the chart: 1/1440 inch. A device's resolution
// turns them into its own units: 15 twips to a logical pixel at 96 dots per inch, about 1 twip
// to a dot of a 1200 dpi printer.
#pragma once

#include <cmath>

namespace bio {

inline constexpr int kTwipsPerInch = 1440;

// A length in twips on a device of the given resolution, in that device's units.
constexpr double TwipsToDevice(double twips, int dotsPerInch) {
  return twips * dotsPerInch / kTwipsPerInch;
}

// A device length back in twips.
constexpr double DeviceToTwips(double units, int dotsPerInch) {
  return units * kTwipsPerInch / dotsPerInch;
}

// Whole device units for a layout length, rounded to the nearest.
inline int TwipsToPixels(int twips, int dotsPerInch) {
  return static_cast<int>(std::lround(TwipsToDevice(twips, dotsPerInch)));
}

inline int PixelsToTwips(int pixels, int dotsPerInch) {
  return static_cast<int>(std::lround(DeviceToTwips(pixels, dotsPerInch)));
}

}  // namespace bio
