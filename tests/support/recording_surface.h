// A drawing surface that draws nothing and writes down every operation instead, one readable
// line each, so tests can compare a drawing with the exact sequence it must consist of.
#pragma once

#include <string>
#include <vector>

#include "forms/drawing_surface.h"

namespace bio {

class RecordingSurface : public DrawingSurface {
 public:
  RecordingSurface(int innerWidth, int innerHeight);

  int InnerWidth() const override { return innerWidth_; }
  int InnerHeight() const override { return innerHeight_; }
  void Clear() override;
  void SetForeColor(Rgb color) override;
  void SetDrawWidth(int pixels) override;
  void SetDrawStyle(DrawStyle style) override;

  // "Clear", "ForeColor 128 128 128", "DrawWidth 2", "DrawStyle 1", "Line 0 200 561 200",
  // "Print 80.1429 245 1.1.1900". Numbers in the shortest form that reads back exactly.
  const std::vector<std::string>& Operations() const { return operations_; }

 protected:
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawText(float x, float y, std::string_view text) override;

 private:
  int innerWidth_;
  int innerHeight_;
  std::vector<std::string> operations_;
};

}  // namespace bio
