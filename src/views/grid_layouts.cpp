// Column counts, header rows and the static look (widths, heights, fonts, backgrounds) of the
// main window's grids.
#include "views/grid_layouts.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <string>

#include "racing/cp932.h"

namespace torvane {

namespace {

// The names run in component-number order, StringGrid2 through StringGrid15; GridNames hands out a
// span over this static array.
constexpr std::array<std::string_view, 14> kGridNames = {
    "StringGrid2",  "StringGrid3",  "StringGrid4",  "StringGrid5",  "StringGrid6",
    "StringGrid7",  "StringGrid8",  "StringGrid9",  "StringGrid10", "StringGrid11",
    "StringGrid12", "StringGrid13", "StringGrid14", "StringGrid15"};

// Header row of `columns` cells: the given texts from column 0 on, the rest empty.
std::vector<std::string> HeaderRow(size_t columns, std::initializer_list<std::string_view> texts) {
  // Texts past the column count are dropped and missing ones stay empty: StringGrid3 gets 3 texts
  // in 23 columns, so columns 3 to 22 are blank.
  std::vector<std::string> row(columns);
  size_t c = 0;
  for (std::string_view t : texts) {
    if (c < columns) row[c] = std::string(t);
    ++c;
  }
  return row;
}

void SetHeader(RaceModel& model, std::string_view grid, size_t columns,
               std::initializer_list<std::string_view> texts) {
  Grid& g = model.GridNamed(grid);
  // Clearing first leaves the header as the only row, whatever the grid held before.
  g.clear();
  g.push_back(HeaderRow(columns, texts));
}

// Each array's length is the grid's column count, because Layout takes columns from the span size.
constexpr int kSnapshotWidths[] = {20, 20, 150, 50, 50, 50, 50, 27, 50, 27, 50, 27, 50, 27, 70};
constexpr int kPopularityWidths[] = {20, 20, 150, 50, 30, 30, 30, 30, 30, 30, 30, 30,
                                     30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 70};
constexpr int kCombinationWidths[] = {37, 63, 75, 67, 30, 64, 30, 64, 31, 69, 34};
constexpr int kStudyWidths[] = {22, 22, 43, 144, 64, 32, 49, 49, 38, 38, 38, 38, 30, 30, 30};
// The fifteenth column has width 0 and no header text.
constexpr int kAnalysisWidths[] = {22, 22, 34, 139, 69, 32, 66, 65, 64, 61, 47, 47, 46, 46, 0};
constexpr int kBasicBetWidths[] = {21, 55, 62};
constexpr int kLongShotWidths[] = {22, 22, 64, 80, 76, 190};
constexpr int kTrioResultWidths[] = {27, 69, 63};
static_assert(std::size(kSnapshotWidths) == 15 && std::size(kPopularityWidths) == 23 &&
              std::size(kCombinationWidths) == 11 && std::size(kStudyWidths) == 15 &&
              std::size(kAnalysisWidths) == 15 && std::size(kLongShotWidths) == 6);

// The returned layout keeps a span into one of the static width arrays, so it stays valid after
// the call.
GridLayout Layout(std::span<const int> widths, int fixed, int header_h, int body_h, int px,
                  bool bold, std::optional<Color> font_color, Color background) {
  GridLayout l;
  l.columns = static_cast<int>(widths.size());
  l.fixed_columns = fixed;
  l.header_row_height = header_h;
  l.body_row_height = body_h;
  l.column_widths = widths;
  l.font_px = px;
  l.font_bold = bold;
  l.font_color = font_color;
  l.background = background;
  return l;
}

}  // namespace

std::span<const std::string_view> GridNames() { return kGridNames; }

bool IsOwnerDrawn(std::string_view grid) {
  return grid == "StringGrid2" || grid == "StringGrid3";
}

std::string_view TableFontFace() { return CP932("ＭＳ ゴシック"); }

// Grids 2 and 3 keep the platform text colour on the window background. The text tables write
// black text with black as the uncovered area. StringGrid15 alone lets the user resize columns.
GridLayout LayoutOf(std::string_view grid) {
  using colors::kBlack;
  if (grid == "StringGrid2")
    return Layout(kSnapshotWidths, 5, 27, 25, 12, false, std::nullopt, Color::Window());
  if (grid == "StringGrid3")
    return Layout(kPopularityWidths, 4, 27, 25, 12, false, std::nullopt, Color::Window());
  if (grid == "StringGrid4" || grid == "StringGrid5" || grid == "StringGrid6" ||
      grid == "StringGrid7" || grid == "StringGrid8")
    return Layout(kCombinationWidths, 0, 15, 15, 15, false, kBlack, kBlack);
  if (grid == "StringGrid9") return Layout(kStudyWidths, 0, 14, 14, 13, true, kBlack, kBlack);
  if (grid == "StringGrid10") return Layout(kAnalysisWidths, 3, 14, 14, 13, true, kBlack, kBlack);
  if (grid == "StringGrid11" || grid == "StringGrid12" || grid == "StringGrid13")
    return Layout(kBasicBetWidths, 0, 16, 16, 15, true, kBlack, kBlack);
  if (grid == "StringGrid14") return Layout(kLongShotWidths, 0, 14, 14, 13, true, kBlack, kBlack);
  if (grid == "StringGrid15") {
    GridLayout l = Layout(kTrioResultWidths, 0, 15, 15, 12, true, std::nullopt, Color::Window());
    l.user_resizes_columns = true;
    return l;
  }
  // Any other name yields the default layout, whose columns is 0.
  return {};
}

// The column counts here match the width arrays of LayoutOf: 15, 23, 11, 15, 15, 3, 6 and 3.
void InitGrids(RaceModel& model) {
  // Owner-drawn horse tables: the plain header texts; the drawn headers come from the paint rule.
  SetHeader(model, "StringGrid2", 15,
            {CP932("枠"), CP932("馬"), CP932("馬名"), CP932("騎手"), CP932("調教師"), "", "", "", "",
             "", "", "", "", "", CP932("結果")});
  // HeaderCell draws from its own table and reads these plain texts only for columns it has no
  // entry for, such as column 2 (馬名).
  SetHeader(model, "StringGrid3", 23, {CP932("枠"), CP932("馬"), CP932("馬名")});

  // The five popularity-combination tables share one header.
  for (std::string_view grid :
       {"StringGrid7", "StringGrid4", "StringGrid5", "StringGrid6", "StringGrid8"}) {
    // Columns 4, 6, 8 and 10 hold no text: each labelled rank column is followed by one blank
    // column.
    SetHeader(model, grid, 11,
              {CP932("順位"), CP932("馬連"), CP932("オッズ"), CP932("単勝人気"), "",
               CP932("複人気低"), "", CP932("複人気高"), "", CP932("馬連人気"), ""});
  }

  SetHeader(model, "StringGrid9", 15,
            {CP932("枠"), CP932("馬"), CP932("判定"), CP932("馬名"), CP932("騎手"), CP932("単人"),
             CP932("単ｵｯｽﾞ"), CP932("複ｵｯｽﾞ"), CP932("分析1"), CP932("分析2"), CP932("分析3"),
             CP932("分析4"), CP932("軸"), CP932("複ｼ"), CP932("時オ")});
  // Fourteen texts for fifteen columns, so the zero-width last column stays blank.
  SetHeader(model, "StringGrid10", 15,
            {CP932("枠"), CP932("馬"), CP932("注意"), CP932("馬名"), CP932("騎手"), CP932("斤量"),
             CP932("単勝ｵｯｽﾞ"), CP932("複勝ｵｯｽﾞ"), CP932("単得票率"), CP932("連得票率"),
             CP932("馬連20"), CP932("単人気"), CP932("複人気"), CP932("連人気")});
  // Column 0 of the three basic-bet tables has no header text.
  SetHeader(model, "StringGrid11", 3, {"", CP932("本命"), CP932("オッズ")});
  SetHeader(model, "StringGrid13", 3, {"", CP932("中穴"), CP932("オッズ")});
  SetHeader(model, "StringGrid12", 3, {"", CP932("穴"), CP932("オッズ")});
  SetHeader(model, "StringGrid14", 6,
            {CP932("枠"), CP932("馬"), CP932("軸候補馬"), CP932("連対候補馬"), CP932("オッズ"),
             CP932("馬名")});
  // RunTrioSimulation resizes this grid to at least these three columns and clears every row below
  // this header.
  SetHeader(model, "StringGrid15", 3, {CP932("No."), CP932("買い目"), CP932("オッズ")});
}

}  // namespace torvane
