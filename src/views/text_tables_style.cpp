// Paint rules of the text tables: the five popularity-combination tables, the win-place study,
// the analysis table, the three basic-bet tables, the long-shot signal table and the trio
// simulation result. Each paints its cell text in the table font and only chooses the
// background (by column, by content, by hit), the alignment and the crossed-out empty cell.
#include <string_view>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "views/grid_layouts.h"
#include "views/grid_styles.h"

namespace torvane {

namespace {

enum class TableKind { Other, Combination, Study, Analysis, BasicBet, LongShot, TrioResult };

TableKind KindOf(std::string_view grid) {
  if (grid == "StringGrid4" || grid == "StringGrid5" || grid == "StringGrid6" ||
      grid == "StringGrid7" || grid == "StringGrid8")
    return TableKind::Combination;
  if (grid == "StringGrid9") return TableKind::Study;
  if (grid == "StringGrid10") return TableKind::Analysis;
  if (grid == "StringGrid11" || grid == "StringGrid12" || grid == "StringGrid13")
    return TableKind::BasicBet;
  if (grid == "StringGrid14") return TableKind::LongShot;
  if (grid == "StringGrid15") return TableKind::TrioResult;
  return TableKind::Other;
}

// The number a cell holds (0 for blank or non-numeric text).
int CellNumber(std::string_view text) { return static_cast<int>(ReadInt(TrimBlanks(text))); }

// Horse-number cell of the analysis table, banded by the lower place odds of the horse.
std::optional<Color> PlaceOddsBand(std::string_view text, const RaceContext& ctx) {
  const int h = CellNumber(text);
  if (h <= 0) return std::nullopt;
  const int s = ctx.race().OzPresent[kO1][2] ? 2 : 1;
  const double x = h <= kMaxHorses ? ctx.race().FukuOzLow[s][h] : 0.0;
  if (x > 0.9 && x <= 1.01) return colors::kSalmon;
  if (x > 1.01 && x <= 1.11) return colors::kAqua;
  if (x > 1.11 && x <= 1.21) return colors::kLightYellow;
  return Color::InfoBackground();
}

// 判定 (total score) of the win-place study.
Color ScoreBackground(std::string_view text) {
  if (IsBlank(text)) return colors::kWhite;
  const int score = CellNumber(text);
  if (score == 0) return colors::kGrey;
  return score < 10 ? colors::kWhite : colors::kPink;
}

std::optional<Color> CombinationBackground(int col, std::string_view text) {
  if (col == 0) return colors::kLime;
  if (col == 1 || col == 2) return colors::kWhite;
  if (col == 3 || col == 5 || col == 7 || col == 9) return colors::kYellow;
  const std::string_view mark = TrimBlanks(text);
  if (mark == CP932("○")) return colors::kPink;
  if (mark == CP932("×")) return colors::kSilver;
  return std::nullopt;
}

Color BasicBetBackground(int col, std::string_view text, const RaceContext& ctx) {
  if (col == 0) return colors::kLime;
  if (col >= 2) return colors::kWhite;
  switch (BasicBetHit(text, ctx.day.RawHR[ctx.slot].view(), ctx.Horses())) {
    case BetHit::Red: return colors::kRed;
    case BetHit::Pink: return colors::kPink;
    case BetHit::None: break;
  }
  return Color::InfoBackground();
}

Color StudyBackground(int col, std::string_view text) {
  if (col == 1) return Color::InfoBackground();
  if (col == 2) return ScoreBackground(text);
  return colors::kWhite;
}

std::optional<Color> AnalysisBackground(int row, int col, std::string_view text,
                                        const RaceModel& model, const RaceContext& ctx) {
  if (col == 1) return PlaceOddsBand(text, ctx);
  // The user's signal horses carry "hit" in the hidden column 14.
  if (col == 3 && model.Cell("StringGrid10", static_cast<size_t>(row), 14) == "hit")
    return colors::kRed;
  return colors::kWhite;
}

Color TrioResultBackground(int col, std::string_view text, const RaceContext& ctx) {
  if (col == 0) return colors::kAqua;
  if (col == 1 && TrioResultHit(text, ctx.day.RawHR[ctx.slot].view())) return colors::kRed;
  return Color::InfoBackground();
}

}  // namespace

CellStyle TextCellStyle(std::string_view grid, int row, int col, std::string_view text,
                        const RaceModel& model, const RaceContext& ctx) {
  const GridLayout layout = LayoutOf(grid);
  CellStyle st;
  st.font_px = layout.font_px;
  st.bold = layout.font_bold;
  st.text_color = layout.font_color;
  st.align = Align::Center;

  const TableKind kind = KindOf(grid);
  if (kind == TableKind::Other) return st;
  // Only the combination and basic-bet tables cross out a cell holding one full-width space.
  st.diagonal =
      (kind == TableKind::Combination || kind == TableKind::BasicBet) && text == CP932("　");
  if (kind == TableKind::TrioResult) st.text_top = 2;
  if (row == 0) {
    st.background = colors::kSilver;
    return st;
  }

  // Bracket cells take the bracket colour of their number; a text that is not one gets none.
  const bool bracket_cell = col == 0 && (kind == TableKind::Study || kind == TableKind::Analysis ||
                                         kind == TableKind::LongShot);
  switch (kind) {
    case TableKind::Combination:
      st.background = CombinationBackground(col, text);
      break;
    case TableKind::Study:
      st.background =
          bracket_cell ? BracketBackground(CellNumber(text)) : StudyBackground(col, text);
      if (col >= 2 && col <= 4) st.align = Align::Left;
      break;
    case TableKind::Analysis:
      st.background = bracket_cell ? BracketBackground(CellNumber(text))
                                   : AnalysisBackground(row, col, text, model, ctx);
      if (col == 3 || col == 4) st.align = Align::Left;
      break;
    case TableKind::BasicBet:
      st.background = BasicBetBackground(col, text, ctx);
      break;
    case TableKind::LongShot:
      st.background = bracket_cell ? BracketBackground(CellNumber(text))
                      : col == 1   ? Color::InfoBackground()
                                   : colors::kWhite;
      if (col == 5) st.align = Align::Left;
      if (col == 4) st.align = Align::Right;
      break;
    case TableKind::TrioResult:
      st.background = TrioResultBackground(col, text, ctx);
      if (col == 2) st.align = Align::Right;
      break;
    case TableKind::Other:
      break;
  }
  return st;
}

}  // namespace torvane
