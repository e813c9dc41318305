// The grids of the main window: columns, header texts, column widths, row heights and fonts, as
// the window sets them at start-up.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "analysis/race_model.h"

namespace torvane {

// Gives every grid of the model its header row (row 0) and column count; the grid keeps only
// that row.
void InitGrids(RaceModel& model);

// The fourteen grids of the main window's analysis pages, in component-number order.
std::span<const std::string_view> GridNames();

// The two owner-drawn horse tables (snapshot table StringGrid2, popularity-analysis table
// StringGrid3) draw their cells from the day data; every other grid paints its cell texts.
bool IsOwnerDrawn(std::string_view grid);

// Static look of a grid as the window builds it.
struct GridLayout {
  int columns = 0;                  // 0: not a grid of the main window
  int fixed_columns = 0;            // leading columns that do not scroll
  int header_row_height = 0;        // pixels
  int body_row_height = 0;          // pixels
  std::span<const int> column_widths;  // pixels, one per column
  int font_px = 0;                  // table font: the Japanese fixed-pitch Gothic face
  bool font_bold = false;
  std::optional<Color> font_color;  // none: the platform's default text colour
  Color background;                 // colour of the table area no cell covers
  bool user_resizes_columns = false;
};

// The layout of a grid by component name; columns == 0 for an unknown name.
GridLayout LayoutOf(std::string_view grid);

// The face of every table font ("ＭＳ ゴシック", CP932).
std::string_view TableFontFace();

}  // namespace torvane
