// The analysis step: the analysis table and the long-shot signal table of the working snapshot,
// the top-horse share, the A and X signals and the frequency marks; with a second snapshot the race
// signals; last the results window. Also the sort buttons of the analysis table.
#include "analysis/analysis_table.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "analysis/race_signals.h"
#include "analysis/results_window.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane {

namespace {

constexpr std::string_view kTable = "StringGrid10";
constexpr std::string_view kLongShot = "StringGrid14";
const char* const kTableSignalLabels[] = {"StaticText14", "StaticText15", "StaticText16", "ALabel",
                                          "XLabel"};

// The snapshot the table shows: 2 when the second win snapshot is present, else 1 when the first
// is, else 0 (nothing to show).
int WorkingSnapshot(const RaceSlot& r) {
  if (r.OzPresent[kO1][2]) return 2;
  if (r.OzPresent[kO1][1]) return 1;
  return 0;
}

// Every body cell emptied; the row count stays, the column count becomes `cols`.
void ClearBody(Grid& grid, size_t cols) {
  ResizeGrid(grid, std::max<size_t>(grid.size(), 1), cols);
  for (size_t row = 1; row < grid.size(); ++row)
    for (std::string& cell : grid[row]) cell.clear();
}

void FillTables(RaceModel& model, const RaceContext& ctx, int s) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  Grid& table = model.GridNamed(kTable);
  Grid& longshot = model.GridNamed(kLongShot);
  ResizeGrid(table, static_cast<size_t>(n) + 1, table_col::kCount);
  ResizeGrid(longshot, static_cast<size_t>(n) + 1, longshot_col::kCount);

  for (int h = 1; h <= n; ++h) {
    auto& row = table[static_cast<size_t>(h)];
    row[table_col::kBracket] = std::to_string(BracketOf(n, h));
    row[table_col::kNumber] = Format("%2d", h);
    row[table_col::kName] = r.HorseName[h].view();
    row[table_col::kJockey] = r.JockeyName[h].view();
    row[table_col::kWeight] = PadTenths(r.Weight[h].view());
    if (a.TanNinki[s][h] >= 1) {
      row[table_col::kTanOz] = Format("%6.1f", r.TanOz[s][h]);
      row[table_col::kFukuOz] = Format("%6.1f", r.FukuOzLow[s][h]);
      row[table_col::kTanTokuhyo] = Format("%6.1f", a.TanTokuhyo[s][h]);
      row[table_col::kUmarenTokuhyo] = Format("%6.1f", a.UmarenTokuhyo[s][h]);
      row[table_col::kUmaren20] = Format("%2d", a.Umaren20[s][h]);
      row[table_col::kTanNinki] = Format("%2d", a.TanNinki[s][h]);
      row[table_col::kFukuNinki] = Format("%2d", a.FukuNinki[s][h]);
      row[table_col::kUmarenTokuhyoNinki] = Format("%2d", a.UmarenTokuhyoNinki[s][h]);
    }

    auto& shot = longshot[static_cast<size_t>(h)];
    shot[longshot_col::kBracket] = row[table_col::kBracket];
    shot[longshot_col::kNumber] = row[table_col::kNumber];
    shot[longshot_col::kName] = row[table_col::kName];
    // Frequency mark of the horse's top-20 quinella count.
    const std::string& u20 = row[table_col::kUmaren20];
    if (!u20.empty()) {
      const long long f = ReadInt(u20);
      shot[longshot_col::kFrequency] = f >= 6 ? "***" : f >= 3 ? "** " : f >= 1 ? "*  " : "";
    }
  }
}

// 上位馬占有ｼｸﾞﾅﾙ: the win share of the two and the three most popular horses, and how many
// horses of the popularity order it takes to reach 70 % of the win vote.
void TopHorseShare(RaceModel& model, const RaceContext& ctx, int s) {
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  double top2 = 0.0, top3 = 0.0;
  for (int h = 1; h <= n; ++h) {
    const int rank = a.TanNinki[s][h];
    if (rank >= 1 && rank <= 2) top2 += a.TanTokuhyo[s][h];
    if (rank >= 1 && rank <= 3) top3 += a.TanTokuhyo[s][h];
  }
  if (top2 > 0) model.Label("StaticText14") = Format("%5.1f", top2) + std::string(CP932("％"));
  if (top3 > 0) model.Label("StaticText15") = Format("%5.1f", top3) + std::string(CP932("％"));

  // When the ranked horses never reach 70 % the count is all of them.
  double sum = 0.0;
  int count = 0;
  for (int r = 1; r <= kMaxHorses && sum < 70.0; ++r) {
    const int h = a.TanNinkiJun[s][r];
    if (h < 1 || h > kMaxHorses) break;
    sum += a.TanTokuhyo[s][h];
    ++count;
  }
  model.Label("StaticText16") = std::to_string(n) + std::string(CP932("頭中")) +
                                Format("%2d", count) + std::string(CP932("頭"));
}

// The A horse has the largest Tanrendoai, the X horse the smallest (the lower number on a tie).
// Only positive values take part, and a horse whose value was never computed takes none.
void AxSignals(RaceModel& model, const RaceContext& ctx, int s) {
  const RaceAnalysis& a = ctx.analysis();
  double largest = -999.0, smallest = kNoTanrendoai;
  int horse_a = 0, horse_x = 0;
  for (int h = 1; h <= ctx.Horses(); ++h) {
    const double v = a.Tanrendoai[s][h];
    if (v <= 0 || v == kNoTanrendoai) continue;
    if (v > largest) {
      largest = v;
      horse_a = h;
    }
    if (v < smallest) {
      smallest = v;
      horse_x = h;
    }
  }
  if (horse_a != 0) model.Label("ALabel") = Format("%2d", horse_a) + std::string(CP932("番"));
  if (horse_x != 0) model.Label("XLabel") = Format("%2d", horse_x) + std::string(CP932("番"));
}

}  // namespace

void RunAnalysisStep(RaceModel& model, const RaceContext& ctx) {
  ClearBody(model.GridNamed(kTable), table_col::kCount);
  ClearBody(model.GridNamed(kLongShot), longshot_col::kCount);
  ResetBasicBetTables(model);
  for (const char* name : kTableSignalLabels) model.Label(name).clear();
  ClearRaceSignalLabels(model);
  ClearResultsWindow(model);

  const int s = WorkingSnapshot(ctx.race());
  if (s == 0) return;
  FillTables(model, ctx, s);
  TopHorseShare(model, ctx, s);
  AxSignals(model, ctx, s);
  if (s == 2) RunRaceSignals(model, ctx);
  FillResultsWindow(model, ctx);
}

void SortAnalysisTable(RaceModel& model, SortKey key) {
  size_t col = table_col::kBracket;
  bool descending = false;
  switch (key) {
    case SortKey::None: break;
    case SortKey::Umaban: col = table_col::kNumber; break;
    case SortKey::TanOz: col = table_col::kTanOz; break;
    case SortKey::FukuOz: col = table_col::kFukuOz; break;
    case SortKey::TanTokuhyo:
      col = table_col::kTanTokuhyo;
      descending = true;
      break;
    case SortKey::UmarenTokuhyo:
      col = table_col::kUmarenTokuhyo;
      descending = true;
      break;
    case SortKey::Umaren20:
      col = table_col::kUmaren20;
      descending = true;
      break;
  }
  Grid& table = model.GridNamed(kTable);
  if (table.size() < 3) return;
  auto cell = [](const std::vector<std::string>& row, size_t c) -> std::string_view {
    return c < row.size() ? std::string_view(row[c]) : std::string_view();
  };
  // The rows ordered by the key cell's bytes (an empty cell first ascending, last descending), and
  // each run of equal keys by horse number: the order the quicksort of the key column followed by
  // the number sort of every run of equal keys leaves. Horse numbers differ between rows, so that
  // order is fully determined whatever the exchanges of the quicksort were.
  std::stable_sort(table.begin() + 1, table.end(), [&](const auto& x, const auto& y) {
    const int c = cell(x, col).compare(cell(y, col));
    if (c != 0) return descending ? c > 0 : c < 0;
    return cell(x, table_col::kNumber) < cell(y, table_col::kNumber);
  });
}

}  // namespace torvane
