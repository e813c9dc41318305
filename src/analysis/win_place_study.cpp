// The win-place study. Point columns of StringGrid9 (row a is horse a):
//   8/9   the four smallest axis-suitability ratios (JikuumaTekisei ≥ 1.0) of snapshot 1/2: 8 6 4 2;
//   10/11 the Tanrendoai order of snapshot 1/2: largest 8 (10 from 10.0 on), second 4, third 2,
//         and 6 for the smallest when it is negative;
//   12    10 for the axis horse; 13  2 for place odds ≤ 1.2 in snapshot 1;
//   14    2 for a snapshot-1 favourite that stays among the two favourites everywhere.
// Horses that carry no Tanrendoai (no quinella share: the default 10000.0) take no part in the
// Tanrendoai order, so they cannot take the largest value's points.
#include "analysis/win_place_study.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr size_t kColumns = 15;

enum Column : size_t {
  kWaku = 0, kUma = 1, kTotal = 2, kName = 3, kJockey = 4, kTanRank = 5, kTanOdds = 6,
  kFukuOdds = 7, kSuit1 = 8, kSuit2 = 9, kTanren1 = 10, kTanren2 = 11, kAxis = 12,
  kShortPlace = 13, kFavourite = 14,
};

// printf's "%*.*f" and "%*lld" (right-aligned in width), without printf's cost: this step writes
// some two hundred numbers per race.
std::string Fixed(double value, int width, int precision) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (ec != std::errc()) return Format("%*.*f", width, precision, value);
  const size_t n = static_cast<size_t>(end - buf);
  std::string out(n < static_cast<size_t>(width) ? static_cast<size_t>(width) - n : 0, ' ');
  out.append(buf, n);
  return out;
}

std::string Int(long long value, int width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  const size_t n = ec == std::errc() ? static_cast<size_t>(end - buf) : 0;
  std::string out(n < static_cast<size_t>(width) ? static_cast<size_t>(width) - n : 0, ' ');
  out.append(buf, n);
  return out;
}

bool HasHorse(const int* order, int h) { return order[1] == h || order[2] == h; }

// A ranking key and its horse.
struct Key {
  std::string text;
  int horse;
  friend bool operator<(const Key& x, const Key& y) { return x.text < y.text; }
};

// Columns 8/9: keys "%7.1f" of the ratio + "%2d" of the horse, for ratios of 1.0 and more; the
// first four keys score 8, 6, 4, 2.
void ScoreSuitability(Grid& g, int n, const double* ratio, size_t col) {
  std::vector<Key> keys;
  for (int a = 1; a <= kMaxHorses; ++a)
    if (ratio[a] >= 1.0) keys.push_back({Fixed(ratio[a], 7, 1) + Int(a, 2), a});
  std::sort(keys.begin(), keys.end());
  static const char* const kPoints[] = {" 8", " 6", " 4", " 2"};
  for (size_t i = 0; i < keys.size() && i < 4; ++i)
    if (keys[i].horse <= n) g[static_cast<size_t>(keys[i].horse)][col] = kPoints[i];
}

// Columns 10/11: keys "%8.2f" of Tanrendoai + 10000 and "%2d" of the horse, ascending. A value
// is read back from its key, rounded to two decimals as the key shows it.
void ScoreTanrendoai(Grid& g, int n, const int* tan_ninki_1, const double* tanrendoai,
                     size_t col) {
  std::vector<Key> keys;
  for (int a = 1; a <= kMaxHorses; ++a)
    if (tan_ninki_1[a] >= 1 && tanrendoai[a] < kNoTanrendoai)
      keys.push_back({Fixed(tanrendoai[a] + 10000.0, 8, 2) + Int(a, 2), a});
  if (keys.empty()) return;
  std::sort(keys.begin(), keys.end());
  auto value = [&](size_t i) {
    return std::strtod(keys[i].text.substr(0, 8).c_str(), nullptr) - 10000.0;
  };
  auto put = [&](size_t i, const char* points) {
    if (keys[i].horse <= n) g[static_cast<size_t>(keys[i].horse)][col] = points;
  };
  const size_t last = keys.size() - 1;
  put(last, value(last) >= 10.0 ? "10" : " 8");
  if (value(0) < 0) put(0, " 6");
  if (keys.size() >= 2) put(last - 1, " 4");
  if (keys.size() >= 3) put(last - 2, " 2");
}

}  // namespace

void FillWinPlaceStudy(RaceModel& model, const RaceContext& ctx) {
  const RaceSlot& race = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();

  Grid& g = model.GridNamed("StringGrid9");
  const size_t cols = g.empty() || g[0].size() < kColumns ? kColumns : g[0].size();
  ResizeGrid(g, static_cast<size_t>(n) + 1, cols);
  for (int h = 1; h <= n; ++h) {
    auto& row = g[static_cast<size_t>(h)];
    for (auto& cell : row) cell.clear();
    const long long waku = ReadInt(race.Wakuban[h].view());
    const long long uma = ReadInt(race.Umaban[h].view());
    if (waku != 0) row[kWaku] = Int(waku, 1);
    if (uma != 0) row[kUma] = Int(uma, 2);
    row[kName].assign(race.HorseName[h].view());
    row[kJockey].assign(race.JockeyName[h].view());
  }
  std::vector<std::string>& list = model.List("TFList");
  list.clear();
  auto& bars = model.Chart("BarSeries10").points;
  bars.clear();
  if (!race.OzPresent[kO1][2]) return;

  ScoreSuitability(g, n, a.JikuumaTekisei[1], kSuit1);
  ScoreSuitability(g, n, a.JikuumaTekisei[2], kSuit2);

  const std::string_view axis_line = model.LabelText("jikuLabel");
  if (!axis_line.empty()) {
    const long long axis = ReadInt(FieldAt(axis_line, 1, 2));
    if (axis >= 1 && axis <= n) g[static_cast<size_t>(axis)][kAxis] = "10";
  }

  for (int r = 1; r <= 2; ++r) {
    const int x = a.TanNinkiJun[1][r];
    if (x >= 1 && x <= n && HasHorse(a.TanNinkiJun[2], x) && HasHorse(a.FukuNinkiJun[1], x) &&
        HasHorse(a.FukuNinkiJun[2], x))
      g[static_cast<size_t>(x)][kFavourite] = " 2";
  }

  for (int h = 1; h <= n; ++h) {
    auto& row = g[static_cast<size_t>(h)];
    if (a.TanNinki[2][h] >= 1) row[kTanRank] = Int(a.TanNinki[2][h], 2);
    row[kTanOdds] = Fixed(race.TanOz[2][h], 6, 1);
    row[kFukuOdds] = Fixed(race.FukuOzLow[2][h], 6, 1);
    if (race.FukuOzLow[1][h] > 0 && race.FukuOzLow[1][h] <= 1.2) row[kShortPlace] = " 2";
  }

  ScoreTanrendoai(g, n, a.TanNinki[1], a.Tanrendoai[1], kTanren1);
  ScoreTanrendoai(g, n, a.TanNinki[1], a.Tanrendoai[2], kTanren2);

  list.emplace_back(CP932("お薦め単複馬ｼｸﾞﾅﾙ"));
  for (int h = 1; h <= n; ++h) {
    auto& row = g[static_cast<size_t>(h)];
    long long total = 0;
    for (size_t c = kSuit1; c <= kFavourite; ++c) total += ReadInt(row[c]);
    row[kTotal] = Int(total, 3);
    bars.emplace_back(Int(h, 2) + std::string(CP932("番")), static_cast<double>(total));

    int analysed = 0;
    for (size_t c = kSuit1; c <= kTanren2; ++c) analysed += row[c].empty() ? 0 : 1;
    const bool recommended = !row[kAxis].empty() &&
                             (!row[kShortPlace].empty() || !row[kFavourite].empty()) &&
                             analysed >= 3;
    if (!recommended) continue;
    std::string line = Int(h, 2);
    line += CP932("番　");
    line += row[kName];
    line += CP932("[単勝ｵｯｽﾞ] ");
    line += Fixed(race.TanOz[2][h], 6, 1);
    line += CP932("　　[複勝ｵｯｽﾞ] ");
    line += Fixed(race.FukuOzLow[2][h], 6, 1);
    line += CP932("～");
    line += Fixed(race.FukuOzHigh[2][h], 6, 1);
    list.push_back(std::move(line));
  }
  if (list.size() == 1) list.emplace_back(CP932("該当馬なし"));
}

}  // namespace torvane
