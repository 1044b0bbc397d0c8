// The drawing surface over a QPainter: the backing image of a picture box, or a printer page.
#pragma once

#include <QColor>
#include <QPainter>

#include "forms/drawing_surface.h"

namespace bio {

class PainterSurface : public DrawingSurface {
 public:
  // Draws with `painter` into the area of `widthUnits` x `heightUnits` device units at the
  // painter's origin; `dotsPerInch` is the device's resolution in those units.
  PainterSurface(QPainter& painter, double widthUnits, double heightUnits, int dotsPerInch,
                 QColor background);

  int InnerWidth() const override;
  int InnerHeight() const override;
  void Clear() override;
  void SetForeColor(Rgb color) override;
  void SetDrawWidth(int pixels) override;
  void SetDrawStyle(DrawStyle style) override;

 protected:
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawText(float x, float y, std::string_view text) override;

 private:
  double ToDevice(float twips) const;
  void UpdatePen();

  QPainter& painter_;
  double widthUnits_;
  double heightUnits_;
  int dotsPerInch_;
  QColor background_;
  QColor foreground_{Qt::black};
  int drawWidth_ = 1;
  Qt::PenStyle penStyle_ = Qt::SolidLine;
};

}  // namespace bio
