// The race signals of the analysis step (axis horse, basic bets, attention races, signal horses,
// MR and long-shot signals, reliability), computed from the analysis table and the figures of the
// second snapshot compared with the first.
#include "analysis/race_signals.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/signal_horse_list.h"

namespace torvane {

namespace {

constexpr int kS2 = 2;

const char* const kSignalLabels[] = {"jikuLabel",    "Label1656",    "Label1658",
                                     "StaticText11", "StaticText12", "StaticText8",
                                     "StaticText19", "StaticText20", "StaticText13"};

// The basic-bet tables by the partner's 馬連20: 本命 (6 and more), 中穴 (3 to 5), 穴 (2 and less).
constexpr std::string_view kHonmei = "StringGrid11";
constexpr std::string_view kChuana = "StringGrid13";
constexpr std::string_view kAna = "StringGrid12";

std::string_view CellOf(const Grid& grid, size_t row, size_t col) {
  if (row >= grid.size() || col >= grid[row].size()) return {};
  return grid[row][col];
}

void SetCell(Grid& grid, size_t row, size_t col, std::string_view text) {
  if (row >= grid.size()) return;
  if (col >= grid[row].size()) grid[row].resize(col + 1);
  grid[row][col] = text;
}

// "%2d-%2d" of the two numbers, the lower first.
std::string PairLabel(int x, int y) { return Format("%2d-%2d", std::min(x, y), std::max(x, y)); }

// Second-snapshot odds of the pair: the quinella, or on the bracket basis the bracket pair with the
// same numbers (there every horse is its own bracket). As stored: negative for a withdrawn pair.
double PairOdds(const RaceSlot& r, const RaceAnalysis& a, int x, int y) {
  const int lo = std::min(x, y), hi = std::max(x, y);
  if (a.UmarenBasis) return r.UmarenOz[kS2][UmarenIndexOf(lo, hi)];
  return r.WakuOz[kS2][WakuIndexOf(lo, hi)];
}

bool Ranked(const RaceAnalysis& a, int h) { return a.TanNinki[kS2][h] >= 1; }

// ---- axis horse and basic bets --------------------------------------------------------------

// The favourite when it is strong enough: lowest place odds, then win odds, then number among the
// candidates; 0 when there is none.
int CandidateAxis(const RaceSlot& r, const RaceAnalysis& a, int n) {
  std::string best, key;
  int axis = 0;
  for (int h = 1; h <= n; ++h) {
    if (!Ranked(a, h) || r.FukuOzLow[kS2][h] > 1.4 || r.TanOz[kS2][h] > 3.9 ||
        a.TanTokuhyo[kS2][h] < 20 || a.UmarenTokuhyo[kS2][h] < 20)
      continue;
    key = Format("%6.1f%6.1f%02d", r.FukuOzLow[kS2][h], r.TanOz[kS2][h], h);
    if (axis == 0 || key < best) {
      best = key;
      axis = h;
    }
  }
  return axis;
}

// The ranked horse with the smallest Tanrendoai (then the lowest win odds, then the lowest
// number); 0 when no horse is ranked.
int FallbackAxis(const RaceSlot& r, const RaceAnalysis& a, int n) {
  std::string best, key;
  int axis = 0;
  for (int h = 1; h <= n; ++h) {
    if (!Ranked(a, h)) continue;
    key = Format("%08.2f%6.1f%2d", a.Tanrendoai[kS2][h] + 10000.0, r.TanOz[kS2][h], h);
    if (axis == 0 || key < best) {
      best = key;
      axis = h;
    }
  }
  return axis;
}

// Row of horse h in the table (rows are in horse-number order here); 0 when it has none.
size_t RowOf(const Grid& t, int h) {
  return h >= 1 && static_cast<size_t>(h) < t.size() ? static_cast<size_t>(h) : 0;
}

void WriteAxisLine(RaceModel& model, const Grid& t, int axis) {
  const size_t row = RowOf(t, axis);
  std::string line = Format("%2d", axis);
  line += CP932("番　");
  line += TrimBlanks(CellOf(t, row, table_col::kName));
  line += CP932("(単勝:");
  line += CellOf(t, row, table_col::kTanNinki);
  line += CP932("番人気/馬連:");
  line += CellOf(t, row, table_col::kUmarenTokuhyoNinki);
  line += CP932("番人気)");
  model.Label("jikuLabel") = std::move(line);
}

// Partner keys of the axis: pair odds "%7.1f" + pair label + the partner's 馬連20 cell, sorted.
std::vector<std::string> PartnerKeys(const RaceSlot& r, const RaceAnalysis& a, const Grid& t,
                                     int axis) {
  std::vector<std::string> keys;
  for (size_t row = 1; row < t.size(); ++row) {
    const int h = static_cast<int>(ReadInt(CellOf(t, row, table_col::kNumber)));
    std::string_view u20 = CellOf(t, row, table_col::kUmaren20);
    if (h == axis || u20.empty() || ReadInt(u20) < 1) continue;
    std::string key = Format("%7.1f", PairOdds(r, a, h, axis));
    key += PairLabel(h, axis);
    key += u20;
    keys.push_back(std::move(key));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

void FillBasicBets(RaceModel& model, const std::vector<std::string>& keys) {
  int position = 0;
  for (const std::string& key : keys) {
    ++position;
    // key = odds text + five-character label + two-character 馬連20
    if (key.size() < 7) continue;
    const std::string_view k(key);
    const long long f = ReadInt(k.substr(k.size() - 2));
    Grid& table = model.GridNamed(f >= 6 ? kHonmei : f >= 3 ? kChuana : kAna);
    std::vector<std::string> row = {std::to_string(position), std::string(k.substr(k.size() - 7, 5)),
                                    std::string(k.substr(0, k.size() - 7))};
    if (table.size() >= 2 && CellOf(table, 1, 1) == CP932("　")) {
      row.resize(std::max(row.size(), table[1].size()));
      table[1] = std::move(row);
    } else {
      if (!table.empty()) row.resize(std::max(row.size(), table[0].size()));
      table.push_back(std::move(row));
    }
  }
}

void AxisAndBasicBets(RaceModel& model, const RaceContext& ctx, const Grid& t) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  int max_u20 = 0;
  for (int h = 1; h <= n; ++h) max_u20 = std::max(max_u20, a.Umaren20[kS2][h]);

  std::vector<std::string> partners;
  const int candidate = CandidateAxis(r, a, n);
  if (candidate != 0 && a.Umaren20[kS2][candidate] == max_u20) {
    WriteAxisLine(model, t, candidate);
    partners = PartnerKeys(r, a, t, candidate);
  }
  if (partners.empty()) {
    const int axis = FallbackAxis(r, a, n);
    if (axis == 0) return;
    WriteAxisLine(model, t, axis);
    partners = PartnerKeys(r, a, t, axis);
  }
  FillBasicBets(model, partners);
}

// ---- attention races and their lines --------------------------------------------------------

void AttentionRaces(RaceModel& model, const RaceContext& ctx, Grid& t) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  const std::string_view star = CP932("★");

  // 注目レース１: favourites of the morning drifting out.
  int count_a = 0, count_b = 0;
  bool marked = false;
  for (int h = 1; h <= n; ++h) {
    const size_t row = RowOf(t, h);
    if (!Ranked(a, h) || row == 0) continue;
    const double t1 = r.TanOz[1][h], t2 = r.TanOz[kS2][h];
    const bool drift = t1 - t2 <= -0.5;
    const bool mark = t1 >= 3.0 && t1 <= 4.9 && t2 >= 5.0 && drift;
    SetCell(t, row, table_col::kMark, mark ? "  " : "");
    marked = marked || mark;
    if (t1 <= 9.9) ++count_a;
    if (drift) ++count_b;
  }
  if (count_a <= 6 && count_b >= 5 && marked) {
    model.Label("StaticText8") = std::string(CP932("注目レース１"));
    for (size_t row = 1; row < t.size(); ++row)
      if (CellOf(t, row, table_col::kMark) == "  ") SetCell(t, row, table_col::kMark, star);
  } else {
    model.Label("StaticText8").clear();
  }

  // 注目レース２: exactly one horse with place odds of 1.9 or less, unless it is a ★ horse.
  int strong = 0, only = 0;
  for (int h = 1; h <= n; ++h) {
    const double f = r.FukuOzLow[kS2][h];
    if (f > 0 && f <= 1.9) {
      ++strong;
      only = h;
    }
  }
  const size_t only_row = RowOf(t, only);
  if (strong == 1 && only_row != 0 && CellOf(t, only_row, table_col::kMark) != star) {
    SetCell(t, only_row, table_col::kMark, CP932("※"));
    model.Label("StaticText8") = std::string(CP932("注目レース２"));
  }

  // The ★ and ※ lines: the last marked row of each kind.
  const std::string_view note = CP932("※");
  for (size_t row = 1; row < t.size(); ++row) {
    std::string_view mark = CellOf(t, row, table_col::kMark);
    const char* label = mark == star ? "Label1656" : mark == note ? "Label1658" : nullptr;
    if (!label) continue;
    std::string line(CellOf(t, row, table_col::kNumber));
    line += CP932("番 ");
    line += CellOf(t, row, table_col::kName);
    line += CP932("(単勝");
    line += CellOf(t, row, table_col::kTanNinki);
    line += CP932("番人気)");
    model.Label(label) = std::move(line);
  }
}

// ---- signal horses --------------------------------------------------------------------------

void MarkSignalHorses(const SignalHorseList* list, Grid& t) {
  if (!list || list->empty()) return;
  std::vector<std::string_view> names;
  names.reserve(list->size());
  for (const std::string& name : list->names()) names.push_back(TrimBlanks(name));
  for (size_t row = 1; row < t.size(); ++row) {
    std::string_view name = TrimBlanks(CellOf(t, row, table_col::kName));
    if (std::find(names.begin(), names.end(), name) != names.end())
      SetCell(t, row, table_col::kHit, "hit");
  }
}

// ---- MR signal ------------------------------------------------------------------------------

// Two horses far ahead of the rest in the top-20 quinella count.
void MrSignal(RaceModel& model, const Grid& t) {
  std::vector<std::string> keys;  // 馬連20 cell + "%2d" row
  for (size_t row = 1; row < t.size(); ++row) {
    std::string_view u20 = CellOf(t, row, table_col::kUmaren20);
    if (u20.empty()) continue;
    keys.push_back(std::string(u20) + Format("%2d", static_cast<int>(row)));
  }
  if (keys.size() < 3) return;
  std::sort(keys.begin(), keys.end());
  const size_t n = keys.size();
  auto count = [](std::string_view key) { return ReadInt(key.substr(0, 2)); };
  auto horse = [](std::string_view key) { return static_cast<int>(ReadInt(key.substr(2))); };
  if (count(keys[n - 2]) - count(keys[n - 3]) < 7) return;
  model.Label("StaticText11") = std::string(
      CP932("ＭＲシグナル出現>>ＭＲシグナルタブも参考にして買い目を考慮してください。"));
  model.Label("StaticText12") = PairLabel(horse(keys[n - 1]), horse(keys[n - 2]));
}

// ---- long-shot signals ----------------------------------------------------------------------

class AxisMarks {
 public:
  AxisMarks(Grid& longshot, int n) : g_(longshot), n_(n) {}
  void Mark(int h) {
    if (h >= 1 && static_cast<size_t>(h) < g_.size()) {
      SetCell(g_, static_cast<size_t>(h), longshot_col::kAxisMark, CP932("◎"));
      ++count_;
    }
  }
  void Clear() {
    for (int h = 1; h <= n_ && static_cast<size_t>(h) < g_.size(); ++h)
      SetCell(g_, static_cast<size_t>(h), longshot_col::kAxisMark, "");
    count_ = 0;
  }
  int count() const { return count_; }
  // The highest marked number; 0 when none.
  int Last() const {
    for (int h = std::min<int>(n_, static_cast<int>(g_.size()) - 1); h >= 1; --h)
      if (CellOf(g_, static_cast<size_t>(h), longshot_col::kAxisMark) == CP932("◎")) return h;
    return 0;
  }

 private:
  Grid& g_;
  int n_;
  int count_ = 0;
};

void LongShotSignals(RaceModel& model, const RaceContext& ctx, const Grid& t) {
  const RaceSlot& r = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  Grid& longshot = model.GridNamed("StringGrid14");
  AxisMarks marks(longshot, n);
  std::string& message = model.Label("StaticText13");

  // 穴Ａ: a popular horse that is rarely in the top-20 quinellas.
  for (int h = 1; h <= n; ++h) {
    const size_t row = RowOf(t, h);
    std::string_view u20 = row == 0 ? std::string_view() : CellOf(t, row, table_col::kUmaren20);
    if (!u20.empty() && Ranked(a, h) && ReadInt(u20) <= 2 && a.TanNinki[kS2][h] <= 4) marks.Mark(h);
  }
  if (marks.count() == 1) {
    message = CP932("穴Ａシグナル出現>>穴シグナルタブも参考にして買い目を考慮してください。");
  } else {
    // 穴Ｂ: a horse that gained six or more places of popularity since the first snapshot.
    marks.Clear();
    const int(*const ranks[])[kMaxHorses + 1] = {a.TanNinki, a.FukuNinki, a.UmarenTokuhyoNinki};
    for (const auto* rank : ranks) {
      for (int h = 1; h <= n; ++h) {
        if (a.TanNinki[kS2][h] < 1 || a.FukuNinki[kS2][h] < 1 ||
            a.UmarenTokuhyoNinki[kS2][h] < 1)
          continue;
        if (rank[1][h] - rank[kS2][h] >= 6) marks.Mark(h);
      }
      if (marks.count() > 0) break;
    }
    if (marks.count() == 1) {
      message = CP932("穴Ｂシグナル出現>>穴シグナルタブも参考にして買い目を考慮してください。");
    } else {
      // 穴Ｃ: the largest first-snapshot Tanrendoai among the less popular horses. A horse whose
      // Tanrendoai was never computed takes no part.
      marks.Clear();
      double best = 0.0;
      for (int h = 1; h <= n; ++h) {
        const double v = a.Tanrendoai[1][h];
        if (!Ranked(a, h) || a.TanNinki[1][h] < 5 || v < 3.0 || v == kNoTanrendoai) continue;
        if (v > best) best = v;
      }
      if (best > 0.0) {
        const std::string shown = Format("%6.1f", best);
        for (int h = 1; h <= n; ++h)
          if (Ranked(a, h) && Format("%6.1f", a.Tanrendoai[1][h]) == shown) marks.Mark(h);
        if (marks.count() == 1)
          message = CP932(
              "穴Ｃシグナルサイン出現>>穴シグナルタブも参考にして買い目を考慮してください。");
      }
    }
  }

  // Odds of every other horse with the long-shot axis.
  const int axis = marks.Last();
  if (axis == 0) return;
  for (int h = 1; h <= n && static_cast<size_t>(h) < longshot.size(); ++h)
    if (h != axis)
      SetCell(longshot, static_cast<size_t>(h), longshot_col::kOdds,
              Format("%7.1f ", PairOdds(r, a, h, axis)));
}

// ---- reliability ----------------------------------------------------------------------------

void Reliability(RaceModel& model, const RaceContext& ctx) {
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();
  if (n < 1) return;
  int n_tan = 0, n_umaren = 0;
  for (int h = 1; h <= n; ++h) {
    if (a.TanTokuhyo[kS2][h] > 10) ++n_tan;
    if (a.UmarenTokuhyo[kS2][h] > 10) ++n_umaren;
  }
  model.Label("StaticText19") = Format("%4.1f", 100.0 - static_cast<double>(n_tan) / n * 100.0);
  model.Label("StaticText20") = Format("%4.1f", 100.0 - static_cast<double>(n_umaren) / n * 100.0);
}

}  // namespace

void ClearRaceSignalLabels(RaceModel& model) {
  for (const char* name : kSignalLabels) model.Label(name).clear();
}

void ResetBasicBetTables(RaceModel& model) {
  for (std::string_view name : {kHonmei, kChuana, kAna}) {
    Grid& g = model.GridNamed(name);
    const size_t cols = std::max<size_t>(3, g.empty() ? 0 : g[0].size());
    ResizeGrid(g, 2, cols);
    for (std::string& cell : g[1]) cell.clear();
    g[1][1] = CP932("　");
    g[1][2] = CP932("　");
  }
}

void RunRaceSignals(RaceModel& model, const RaceContext& ctx) {
  Grid& t = model.GridNamed("StringGrid10");
  AxisAndBasicBets(model, ctx, t);
  AttentionRaces(model, ctx, t);
  MarkSignalHorses(ctx.signal_horses, t);
  MrSignal(model, t);
  LongShotSignals(model, ctx, t);
  Reliability(model, ctx);
}

}  // namespace torvane
