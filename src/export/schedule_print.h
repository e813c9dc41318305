// The printed odds schedule ("ｽｹｼﾞｭｰﾙ表印刷" of the schedule window): the grid "指定ｵｯｽﾞ取得時刻"
// page by page, each page headed by the title and the loaded day.
//
// The grid prints as the window shows it: six columns 100 and 70 screen pixels wide, rows 24
// pixels high (a screen pixel taken at 96 per inch), the header row in the button-face colour,
// the race column in the tool-tip background, post time on white, planned times on light cyan
// and acquired times on pink, every text centred 2 pixels below its cell's top. The grid's top
// margin is 12 mm; the header row opens every page.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/odds_fetch.h"
#include "export/print_drawing.h"

namespace torvane {

// Geometry of the printed grid, in tenths of a millimetre.
struct ScheduleLayout {
  int left = 100;           // grid, title and day text: 10 mm from the left
  int top = 120;            // the grid's top margin, 12 mm
  int bottom_margin = 100;  // free space kept at the foot of a page
  int page_height = 2970;   // A4 portrait
  std::array<int, 6> column_widths = {265, 185, 185, 185, 185, 185};  // 100 and 70 pixels
  int row_height = 64;      // 24 pixels
  double points = 9;        // the grid's font
};

// The title printed on every page (CP932): "Brisoll for JRA-VAN Data Lab.　ｵｯｽﾞ取得ｽｹｼﾞｭｰﾙ表".
std::string_view SchedulePrintTitle();

// The pages of the schedule: day_label is the window's DateLabel (the day list's entry, CP932),
// rows the grid's rows (OddsScheduleRows of the loaded day). Always at least one page.
std::vector<PrintPage> ComposeSchedulePages(std::string_view day_label,
                                            const std::vector<OddsScheduleRow>& rows,
                                            const ScheduleLayout& layout = {});

}  // namespace torvane
