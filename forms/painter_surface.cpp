/*
 * Turns lines and text placed in twips into calls on a borrowed QPainter, scaling coordinates by
 * the device's resolution. Colour, width and style live in fields from which each setter rebuilds
 * the whole pen, so their order does not matter. Text takes its colour from that pen too.
 */
#include "forms/painter_surface.h"

#include <QString>

#include "forms/qt_text.h"
#include "forms/twips.h"

namespace bio {

// The painter must already be active, as its pen is set here, and must outlive this object, which
// keeps only a reference.
PainterSurface::PainterSurface(QPainter& painter, double widthUnits, double heightUnits,
                               int dotsPerInch, QColor background)
    : painter_(painter),
      widthUnits_(widthUnits),
      heightUnits_(heightUnits),
      dotsPerInch_(dotsPerInch),
      background_(background) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBackgroundMode(Qt::TransparentMode);
  UpdatePen();
}

// The cast drops the fraction: 101 units at 1200 dpi are 121.2 twips, returned as 121.
int PainterSurface::InnerWidth() const {
  return static_cast<int>(DeviceToTwips(widthUnits_, dotsPerInch_));
}

int PainterSurface::InnerHeight() const {
  return static_cast<int>(DeviceToTwips(heightUnits_, dotsPerInch_));
}

void PainterSurface::Clear() {
  painter_.fillRect(QRectF(0, 0, widthUnits_, heightUnits_), background_);
}

void PainterSurface::SetForeColor(Rgb color) {
  foreground_ = QColor(color.r, color.g, color.b);
  UpdatePen();
}

// The width skips ToDevice, so it stays in device units and looks thinner on a finer device.
void PainterSurface::SetDrawWidth(int pixels) {
  drawWidth_ = pixels;
  UpdatePen();
}

void PainterSurface::SetDrawStyle(DrawStyle style) {
  // The order must match DrawStyle's values, which index this array unchecked.
  constexpr Qt::PenStyle kPenStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};  // by number
  penStyle_ = kPenStyles[static_cast<int>(style)];
  UpdatePen();
}

void PainterSurface::DrawLine(float x1, float y1, float x2, float y2) {
  painter_.drawLine(QPointF(ToDevice(x1), ToDevice(y1)), QPointF(ToDevice(x2), ToDevice(y2)));
}

void PainterSurface::DrawText(float x, float y, std::string_view text) {
  // The rectangle only anchors the top-left corner; the text is never clipped to it.
  const QRectF anchor(ToDevice(x), ToDevice(y), 0, 0);
  painter_.drawText(anchor, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine,
                    ToQString(text));
}

double PainterSurface::ToDevice(float twips) const {
  return TwipsToDevice(twips, dotsPerInch_);
}

void PainterSurface::UpdatePen() {
  // Flat caps and miter joins keep a dotted or dashed line's pattern and end exactly as drawn.
  painter_.setPen(QPen(foreground_, drawWidth_, penStyle_, Qt::FlatCap, Qt::MiterJoin));
}

}  // namespace bio
