// A printed page as a list of drawing operations, and the canvas that records them.
//
// Every position and size is in tenths of a millimetre from the top-left corner of the printable
// area (x to the right, y downwards). Texts are CP932, drawn in the one printing face (a
// fixed-pitch Gothic) with their top-left corner at the given position. A pen width w is w/960
// inch (w tenths of a pixel of a 96-dpi screen); a painter makes it at least one device pixel.
// The page is composed once, without a device; any painter (preview, printer, PDF) replays it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/race_model.h"

namespace torvane {

enum class PenStyle : uint8_t { Solid, Dotted };
// Clear: outline only; Solid: filled with the colour; Cross: horizontal and vertical hatching in
// the colour over what lies below.
enum class BrushStyle : uint8_t { Clear, Solid, Cross };

struct PrintText {
  int x = 0, y = 0;
  double points = 10;  // font size in points
  bool bold = false;
  bool underline = false;
  Color color = colors::kBlack;
  std::string text;  // CP932
  friend bool operator==(const PrintText&, const PrintText&) = default;
};

// A rectangle from (left, top) to (right, bottom), outlined with the pen and filled with the
// brush. A box may be given upside down (bottom above top: a bar hanging below its base line).
struct PrintBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int pen = 1;
  PenStyle pen_style = PenStyle::Solid;
  Color pen_color = colors::kBlack;
  BrushStyle brush = BrushStyle::Clear;
  Color brush_color = colors::kWhite;
  friend bool operator==(const PrintBox&, const PrintBox&) = default;
};

struct PrintLine {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int pen = 1;
  PenStyle pen_style = PenStyle::Solid;
  Color pen_color = colors::kBlack;
  friend bool operator==(const PrintLine&, const PrintLine&) = default;
};

using PrintOp = std::variant<PrintText, PrintBox, PrintLine>;

struct PrintPage {
  std::vector<PrintOp> ops;
};

// Records drawing with a current pen, brush and font, as a printer canvas is used: every call
// draws with the state set before it. Empty texts record nothing.
class PageCanvas {
 public:
  void SetFont(double points, bool bold = false, bool underline = false);
  void SetFontSize(double points) { font_.points = points; }
  void SetBold(bool bold) { font_.bold = bold; }
  void SetUnderline(bool underline) { font_.underline = underline; }
  void SetTextColor(Color color) { font_.color = color; }
  void SetPen(int width, PenStyle style = PenStyle::Solid);
  void SetBrush(BrushStyle style, Color color = colors::kWhite);

  void Text(int x, int y, std::string_view cp932);
  void Box(int left, int top, int right, int bottom);
  void Line(int x0, int y0, int x1, int y1);

  const PrintPage& page() const { return page_; }
  PrintPage Take() { return std::move(page_); }

 private:
  PrintText font_;
  PrintBox pen_brush_;
  PrintPage page_;
};

// Width in tenths of a millimetre of a CP932 text in the fixed-pitch printing face: every byte is
// half an em (a full-width character is two bytes, one em).
int PrintTextWidth(std::string_view cp932, double points);

// Tenths of a millimetre from points (1 pt = 254/720 tenths).
inline double PointsToTenths(double points) { return points * 254.0 / 72.0; }

}  // namespace torvane
