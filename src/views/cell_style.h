// What painting one grid cell amounts to, independent of any window toolkit: the paint rules of
// src/views produce these values and the desktop window only carries them out.
//
// Text tables paint the cell's own text with one style (CellStyle). The two owner-drawn horse
// tables draw their cells from the day data as up to two lines of positioned text segments
// (CellDrawing).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/race_model.h"

namespace torvane {

enum class Align { Left, Center, Right };

// Colours of the paint rules beyond the shared palette of race_model.h.
namespace colors {
inline constexpr Color kSalmon = Color::FromRgb(255, 128, 128);
inline constexpr Color kLightYellow = Color::FromRgb(255, 255, 128);
inline constexpr Color kLightCyan = Color::FromRgb(196, 255, 255);
inline constexpr Color kOrange = Color::FromRgb(255, 128, 0);
inline constexpr Color kDarkRed = Color::FromRgb(128, 0, 0);
}  // namespace colors

// One cell of a text table: the cell's text painted in one style.
struct CellStyle {
  std::optional<Color> background;  // none: the table background shows through
  std::optional<Color> text_color;  // none: the platform's default text colour
  int font_px = 0;                  // the table font
  bool bold = false;
  Align align = Align::Center;
  int text_top = 0;                 // pixels between the cell top and the text
  bool diagonal = false;            // a black line from the top-left to the bottom-right corner
};

// A piece of text of an owner-drawn cell.
struct TextSegment {
  std::string text;                 // CP932
  int x = 0;                        // offset from the inside left edge of the cell
  int size_pt = 0;                  // font size in points; 0: the table's own font
  bool bold = false;
  std::optional<Color> color;       // none: the table's font colour
};

// One cell of an owner-drawn table. Line 1 starts `y` pixels below the inside top of the cell;
// line 2 is drawn directly below it, one text height (of the text drawn last on line 1) lower.
struct CellDrawing {
  bool drawn = false;               // false: the row is skipped (blank column 1), nothing painted
  std::optional<Color> background;  // none: left as the table painted it
  int y = 0;
  std::vector<TextSegment> line1;
  std::vector<TextSegment> line2;
  bool bottom_line = false;         // a black line along the bottom edge of the cell
};

}  // namespace torvane
