// Paint rules of the two owner-drawn horse tables: the snapshot table (StringGrid2, one snapshot
// chosen by its buttons) and the popularity-analysis table (StringGrid3, both snapshots). Their
// cells are drawn from the day data of the horse named in column 1 of the row, as one or two
// lines of positioned text.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "views/grid_styles.h"

namespace torvane {

namespace {

// Odds and vote shares: "%6.1f", a single blank when there is none (0 or below).
std::string OddsText(double value) { return value > 0.0 ? Format("%6.1f", value) : " "; }
// Ranks, positions and popularity: "%2d" (with a suffix), a single blank below 1.
std::string RankText(int value, std::string_view suffix = {}) {
  return value >= 1 ? Format("%2d", value) + std::string(suffix) : " ";
}

TextSegment Segment(std::string text, int x, int size_pt, bool bold,
                    std::optional<Color> color = std::nullopt) {
  return TextSegment{std::move(text), x, size_pt, bold, color};
}

// A rank in the rank colour rule (no colour when blank).
TextSegment RankSegment(int value, int x, int size_pt, bool bold, std::string_view suffix = {}) {
  return Segment(RankText(value, suffix), x, size_pt, bold, RankColor(value));
}

// "55.0kg" from the three-digit carried weight in tenths; empty for a blank weight.
std::string WeightText(std::string_view weight) {
  if (IsBlank(weight)) return {};
  std::string out(FieldAt(weight, 1, 2));
  out += '.';
  out += FieldAt(weight, 3, 1);
  out += "kg";
  return out;
}

// Drawn header texts of a column: first and second line; a column without them shows its plain
// header text (row 0 of the grid).
struct HeaderText {
  std::string_view first;
  std::string_view second;
};

std::span<const HeaderText> SnapshotHeaders() {
  static const HeaderText table[15] = {
      {CP932("枠"), CP932("番")}, {CP932("馬"), CP932("番")}, {}, {}, {},
      {CP932("単勝ｵｯｽﾞ"), {}}, {CP932("得票率"), {}}, {CP932("順"), {}},
      {CP932("複勝ｵｯｽﾞ"), CP932("(低)")}, {CP932("順"), CP932("(低)")},
      {CP932("複勝ｵｯｽﾞ"), CP932("(高)")}, {CP932("順"), CP932("(高)")},
      {CP932("馬連"), CP932("得票率")}, {CP932("順"), {}},
      {CP932("着順/人気"), CP932("確定ｵｯｽﾞ")}};
  return table;
}

std::span<const HeaderText> PopularityHeaders() {
  static const HeaderText table[23] = {
      {CP932("枠"), CP932("番")},     {CP932("馬"), CP932("番")},     {},
      {CP932("騎手"), CP932("調教師")}, {CP932("単人"), CP932("１回")}, {CP932("単人"), CP932("２回")},
      {CP932("複低"), CP932("１回")}, {CP932("複低"), CP932("２回")}, {CP932("複高"), CP932("１回")},
      {CP932("複高"), CP932("２回")}, {CP932("馬人"), CP932("１回")}, {CP932("馬人"), CP932("２回")},
      {CP932("馬連"), "20-1"},        {CP932("馬連"), "20-2"},        {CP932("ワ低"), "20-1"},
      {CP932("ワ低"), "20-2"},        {CP932("ワ高"), "20-1"},        {CP932("ワ高"), "20-2"},
      {CP932("馬単"), "20-1"},        {CP932("馬単"), "20-2"},        {CP932("三連"), "20-1"},
      {CP932("三連"), "20-2"},        {CP932("着順/人気"), CP932("確定ｵｯｽﾞ")}};
  return table;
}

// Header cells in button face, text in the table font at (+1, +1).
CellDrawing HeaderCell(std::string_view grid, int col, const RaceModel& model, bool snapshot) {
  CellDrawing d;
  d.drawn = true;
  d.bottom_line = true;
  d.background = Color::ButtonFace();
  d.y = 1;
  const std::span<const HeaderText> headers = snapshot ? SnapshotHeaders() : PopularityHeaders();
  if (col < 0 || static_cast<size_t>(col) >= headers.size()) return d;
  const HeaderText& h = headers[static_cast<size_t>(col)];
  if (h.first.empty()) {
    d.line1.push_back(Segment(std::string(model.Cell(grid, 0, static_cast<size_t>(col))), 1, 0,
                              false));
    return d;
  }
  d.line1.push_back(Segment(std::string(h.first), 1, 0, false));
  if (!h.second.empty()) d.line2.push_back(Segment(std::string(h.second), 1, 0, false));
  return d;
}

// Columns both tables draw the same way: bracket, horse number, name, and the result column.
bool CommonBodyCell(CellDrawing& d, int col, bool result_col, int h, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  if (col == 0) {
    const int w = static_cast<int>(ReadInt(r.Wakuban[h].view()));
    d.background = BracketBackground(w);
    d.y = 3;
    d.line1.push_back(Segment(Format("%1d", w), 5, 10, true, BracketTextColor(w)));
    return true;
  }
  if (col == 1) {
    d.background = Color::InfoBackground();
    d.y = 3;
    d.line1.push_back(Segment(Format("%2d", static_cast<int>(ReadInt(r.Umaban[h].view()))), 1, 10,
                              true, colors::kBlack));
    return true;
  }
  if (col == 2) {
    d.background = colors::kWhite;
    d.y = -1;
    d.line1.push_back(Segment(std::string(r.HorseName[h].view()), 1, 10, true));
    // The registration number begins with the birth year.
    const int age = ctx.current_year - static_cast<int>(ReadInt(FieldAt(r.RegNo[h].view(), 1, 4)));
    d.line2.push_back(
        Segment(std::string(SexText(r.SexCode[h].view())) + Format("%d", age), 1, 8, false));
    std::string weight = WeightText(r.Weight[h].view());
    if (!weight.empty()) d.line2.push_back(Segment(std::move(weight), 65, 8, false));
    return true;
  }
  if (result_col) {
    d.background = colors::kWhite;
    d.y = 1;
    d.line1.push_back(RankSegment(r.KekkaRank[h], 5, 8, true, CP932("着")));
    d.line1.push_back(RankSegment(r.KekkaNinki[h], 40, 8, true, CP932("人")));
    const double odds = r.KekkaTanOz[h];
    d.line2.push_back(Segment(OddsText(odds), 20, 8, false,
                              odds > 0.0 ? std::optional<Color>(colors::kBlack) : std::nullopt));
    return true;
  }
  return false;
}

void SnapshotBody(CellDrawing& d, int col, int h, int s, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  d.background = colors::kWhite;
  d.y = 7;
  switch (col) {
    case 3: d.line1.push_back(Segment(std::string(r.JockeyName[h].view()), 1, 8, false)); break;
    case 4: d.line1.push_back(Segment(std::string(r.TrainerName[h].view()), 1, 8, false)); break;
    case 5: d.line1.push_back(Segment(OddsText(r.TanOz[s][h]), 1, 9, false)); break;
    case 6: d.line1.push_back(Segment(OddsText(a.TanTokuhyo[s][h]), 1, 9, false)); break;
    case 7: d.line1.push_back(RankSegment(a.TanNinki[s][h], 1, 9, false)); break;
    case 8: d.line1.push_back(Segment(OddsText(r.FukuOzLow[s][h]), 1, 9, false)); break;
    case 9: d.line1.push_back(RankSegment(a.FukuNinki[s][h], 1, 9, false)); break;
    case 10: d.line1.push_back(Segment(OddsText(r.FukuOzHigh[s][h]), 1, 9, false)); break;
    case 11: d.line1.push_back(RankSegment(a.FukuHighNinki[s][h], 1, 9, false)); break;
    case 12: d.line1.push_back(Segment(OddsText(a.UmarenTokuhyo[s][h]), 1, 9, false)); break;
    case 13: d.line1.push_back(RankSegment(a.UmarenTokuhyoNinki[s][h], 1, 9, false)); break;
    default: break;
  }
}

// Rank of the popularity-analysis table's columns 4–11: col 4 TanNinki[1], 5 TanNinki[2],
// 6 FukuNinki[1], 7 FukuNinki[2], 8 FukuHighNinki[1], 9 FukuHighNinki[2],
// 10 UmarenTokuhyoNinki[1], 11 UmarenTokuhyoNinki[2].
int PopularityRank(const RaceAnalysis& a, int col, int s, int h) {
  switch ((col - 4) / 2) {
    case 0: return a.TanNinki[s][h];
    case 1: return a.FukuNinki[s][h];
    case 2: return a.FukuHighNinki[s][h];
    default: return a.UmarenTokuhyoNinki[s][h];
  }
}

// Top-20 frequency of columns 12–21 (pairs of snapshot 1 and 2).
int TopTwentyCount(const RaceAnalysis& a, int col, int h) {
  const int s = (col - 12) % 2 + 1;
  switch ((col - 12) / 2) {
    case 0: return a.Umaren20[s][h];
    case 1: return a.WideLow20[s][h];
    case 2: return a.WideHigh20[s][h];
    case 3: return a.Umatan20[s][h];
    default: return a.SRF20[s][h];
  }
}

void PopularityBody(CellDrawing& d, int col, int h, const RaceContext& ctx) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  if (col == 3) {
    d.background = colors::kWhite;
    d.y = 1;
    d.line1.push_back(Segment(std::string(r.JockeyName[h].view()), 1, 8, false));
    d.line2.push_back(Segment(std::string(r.TrainerName[h].view()), 1, 8, false));
  } else if (col >= 4 && col <= 11) {
    d.background = colors::kLightYellow;
    d.y = 0;
    const bool second = col % 2 == 1;
    const int rank = PopularityRank(a, col, second ? 2 : 1, h);
    d.line1.push_back(RankSegment(rank, 10, 9, false));
    if (second) {  // the change since snapshot 1; positive: more favoured now
      if (rank >= 1) {
        const int change = PopularityRank(a, col, 1, h) - rank;
        d.line2.push_back(Segment(Format("%2d", change), 10, 9, false, colors::kDarkRed));
      } else {
        d.line2.push_back(Segment(" ", 10, 9, false));
      }
    }
  } else if (col >= 12 && col <= 21) {
    d.background = colors::kLightCyan;
    d.y = 7;
    d.line1.push_back(Segment(Format("%2d", TopTwentyCount(a, col, h)), 10, 10, false));
  }
}

}  // namespace

CellDrawing HorseCellDrawing(std::string_view grid, int row, int col, const RaceModel& model,
                             const RaceContext& ctx) {
  CellDrawing d;
  const bool snapshot = grid == "StringGrid2";
  if (!snapshot && grid != "StringGrid3") return d;
  const std::string_view number = TrimBlanks(model.Cell(grid, static_cast<size_t>(row), 1));
  if (number.empty()) return d;  // a spare row: not drawn at all
  if (row == 0) return HeaderCell(grid, col, model, snapshot);

  d.drawn = true;
  d.bottom_line = true;
  int h = static_cast<int>(ReadInt(number));
  if (h < 1 || h > kMaxHorses) h = 0;  // element 0 of every per-horse array is never written
  if (CommonBodyCell(d, col, col == (snapshot ? 14 : 22), h, ctx)) return d;
  if (snapshot)
    SnapshotBody(d, col, h, model.buttons.de_snapshot == 2 ? 2 : 1, ctx);
  else
    PopularityBody(d, col, h, ctx);
  return d;
}

}  // namespace torvane
