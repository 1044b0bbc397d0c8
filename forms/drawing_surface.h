// The drawing operations the chart needs, in twips, for the screen, the printer and the
// recording surface of the tests alike. Coordinates are single precision, as the chart's day
// step is; the surface keeps the current position that a text is printed at.
#pragma once

#include <cstdint>
#include <string_view>

namespace bio {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class DrawStyle { kSolid = 0, kDash = 1, kDot = 2 };

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // The drawable area, in twips.
  virtual int InnerWidth() const = 0;
  virtual int InnerHeight() const = 0;

  // Fills the whole surface with its background colour.
  virtual void Clear() = 0;
  virtual void SetForeColor(Rgb color) = 0;
  // Width of lines in the device's pixels: 1 or 2.
  virtual void SetDrawWidth(int pixels) = 0;
  virtual void SetDrawStyle(DrawStyle style) = 0;

  // A line in the foreground colour; its end becomes the current position.
  void Line(float x1, float y1, float x2, float y2) {
    DrawLine(x1, y1, x2, y2);
    currentX_ = x2;
    currentY_ = y2;
  }

  // A text with its top-left corner at the current position, in the foreground colour on a
  // transparent background, in the surface's default font. UTF-8.
  void Print(std::string_view text) { DrawText(currentX_, currentY_, text); }

 protected:
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void DrawText(float x, float y, std::string_view text) = 0;

 private:
  float currentX_ = 0;
  float currentY_ = 0;
};

}  // namespace bio
