/*
 * Turns each call on the surface into one string appended to a single list, so the order of the
 * strings is the order of the calls. Nothing is merged or skipped: setting the same color twice
 * gives two entries, and Clear is recorded as an entry itself, leaving the earlier ones in place.
 */
#include "tests/support/recording_surface.h"

#include <charconv>

namespace bio {
namespace {

// The shortest text of a coordinate that reads back as the same float ("20.0357", "200").
std::string CoordinateText(float value) {
  // The shortest form of a float, such as "-1.1754944e-38", fits well within 32 characters, so the
  // conversion cannot run out of room.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero; result.ptr marks the end.
  return std::string(buffer, result.ptr);
}

}  // namespace

RecordingSurface::RecordingSurface(int innerWidth, int innerHeight)
    : innerWidth_(innerWidth), innerHeight_(innerHeight) {}

void RecordingSurface::Clear() {
  operations_.emplace_back("Clear");
}

void RecordingSurface::SetForeColor(Rgb color) {
  operations_.push_back("ForeColor " + std::to_string(color.r) + " " + std::to_string(color.g) +
                        " " + std::to_string(color.b));
}

void RecordingSurface::SetDrawWidth(int pixels) {
  operations_.push_back("DrawWidth " + std::to_string(pixels));
}

void RecordingSurface::SetDrawStyle(DrawStyle style) {
  operations_.push_back("DrawStyle " + std::to_string(static_cast<int>(style)));
}

void RecordingSurface::DrawLine(float x1, float y1, float x2, float y2) {
  operations_.push_back("Line " + CoordinateText(x1) + " " + CoordinateText(y1) + " " +
                        CoordinateText(x2) + " " + CoordinateText(y2));
}

void RecordingSurface::DrawText(float x, float y, std::string_view text) {
  operations_.push_back("Print " + CoordinateText(x) + " " + CoordinateText(y) + " " +
                        std::string(text));
}

}  // namespace bio
