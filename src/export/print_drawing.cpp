// The recording canvas of printed pages.
#include "export/print_drawing.h"

#include <cmath>

namespace torvane {

void PageCanvas::SetFont(double points, bool bold, bool underline) {
  font_.points = points;
  font_.bold = bold;
  font_.underline = underline;
}

void PageCanvas::SetPen(int width, PenStyle style) {
  pen_brush_.pen = width;
  pen_brush_.pen_style = style;
}

void PageCanvas::SetBrush(BrushStyle style, Color color) {
  pen_brush_.brush = style;
  pen_brush_.brush_color = color;
}

void PageCanvas::Text(int x, int y, std::string_view cp932) {
  if (cp932.empty()) return;
  // Each text copies the whole current font state, colour included, so later Set calls do not
  // change texts that are already recorded.
  PrintText text = font_;
  text.x = x;
  text.y = y;
  text.text = std::string(cp932);
  page_.ops.emplace_back(std::move(text));
}

void PageCanvas::Box(int left, int top, int right, int bottom) {
  PrintBox box = pen_brush_;
  box.left = left;
  box.top = top;
  box.right = right;
  box.bottom = bottom;
  page_.ops.emplace_back(box);
}

void PageCanvas::Line(int x0, int y0, int x1, int y1) {
  PrintLine line;
  line.x0 = x0;
  line.y0 = y0;
  line.x1 = x1;
  line.y1 = y1;
  // Lines copy only the pen part of pen_brush_, so the brush set for boxes has no effect on them.
  line.pen = pen_brush_.pen;
  line.pen_style = pen_brush_.pen_style;
  line.pen_color = pen_brush_.pen_color;
  page_.ops.emplace_back(line);
}

int PrintTextWidth(std::string_view cp932, double points) {
  // Each CP932 byte is half an em: at 10 points an em is about 35.3 tenths, so a four-byte text
  // (two full-width characters) is 4 × 35.3 / 2 ≈ 71 tenths.
  return static_cast<int>(std::lround(static_cast<double>(cp932.size()) * PointsToTenths(points) / 2));
}

}  // namespace torvane
