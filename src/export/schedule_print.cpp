// Composition of the printed odds schedule.
#include "export/schedule_print.h"

#include <algorithm>

#include "racing/cp932.h"

namespace torvane {

namespace {

constexpr Color kLightCyan = Color::FromRgb(193, 255, 255);
constexpr Color kPink = Color::FromRgb(252, 205, 238);
// In tenths of a millimetre like every layout value. It offsets each cell's text down from the top
// edge of its box.
constexpr int kTextDrop = 5;  // 2 screen pixels below the cell top

// The order matches Cells: race, post time, first planned, first acquired, second planned, second
// acquired. The array is built once and shared by every data row.
const std::array<Color, 6>& ColumnColors() {
  static const std::array<Color, 6> colors = {Color::InfoBackground(), colors::kWhite, kLightCyan,
                                              kPink, kLightCyan, kPink};
  return colors;
}

std::array<std::string, 6> Cells(const OddsScheduleRow& row) {
  return {row.race,           row.post_time,       row.first_planned,
          row.first_acquired, row.second_planned,  row.second_acquired};
}

// Cells are drawn left to right as filled boxes with the pen's border, and x advances by each
// column's width. Text is centred horizontally using its printed width at the grid's point size.
void Row(PageCanvas& c, const ScheduleLayout& layout, int y, const std::array<std::string, 6>& cells,
         const std::array<Color, 6>& backgrounds) {
  int x = layout.left;
  for (size_t col = 0; col < cells.size(); ++col) {
    const int width = layout.column_widths[col];
    c.SetBrush(BrushStyle::Solid, backgrounds[col]);
    c.Box(x, y, x + width, y + layout.row_height);
    const int text_x = x + (width - PrintTextWidth(cells[col], layout.points)) / 2;
    c.Text(text_x, y + kTextDrop, cells[col]);
    x += width;
  }
}

// Title and day label are drawn at 4 mm and 8 mm in a 10-point font. Only then is the grid font
// set, because the header row that follows must be measured and drawn in it.
PageCanvas NewPage(const ScheduleLayout& layout, std::string_view day_label) {
  PageCanvas c;
  c.SetFont(10);
  c.Text(layout.left, 40, SchedulePrintTitle());
  c.Text(layout.left, 80, day_label);
  c.SetFont(layout.points);
  c.SetPen(10);
  Row(c, layout, layout.top, OddsScheduleHeaders(), {Color::ButtonFace(), Color::ButtonFace(),
                                                    Color::ButtonFace(), Color::ButtonFace(),
                                                    Color::ButtonFace(), Color::ButtonFace()});
  return c;
}

}  // namespace

std::string_view SchedulePrintTitle() {
  return CP932("Brisoll for JRA-VAN Data Lab.　ｵｯｽﾞ取得ｽｹｼﾞｭｰﾙ表");
}

std::vector<PrintPage> ComposeSchedulePages(std::string_view day_label,
                                            const std::vector<OddsScheduleRow>& rows,
                                            const ScheduleLayout& layout) {
  // Rows below the header that fit between the top margin and the foot of a page.
  const int usable = layout.page_height - layout.bottom_margin - layout.top;
  // With the default layout, usable is 2970 - 100 - 120 = 2750. 2750 / 64 = 42 rows, minus one for
  // the header row, gives 41 data rows. Both max calls guard against a zero row height and keep at
  // least one row per page.
  const size_t per_page =
      static_cast<size_t>(std::max(1, usable / std::max(1, layout.row_height) - 1));
  std::vector<PrintPage> pages;
  PageCanvas c = NewPage(layout, day_label);
  size_t on_page = 0;
  for (const OddsScheduleRow& row : rows) {
    // A new page is opened only when another row needs room. A row count that is an exact multiple
    // of per_page therefore leaves no empty trailing page.
    if (on_page == per_page) {
      pages.push_back(c.Take());
      c = NewPage(layout, day_label);
      on_page = 0;
    }
    ++on_page;
    // on_page is counted before drawing, so the first data row sits one row below the header at
    // layout.top.
    Row(c, layout, layout.top + layout.row_height * static_cast<int>(on_page), Cells(row),
        ColumnColors());
  }
  // The last page is always added, so an empty schedule still gives one page with the header row.
  pages.push_back(c.Take());
  return pages;
}

}  // namespace torvane
