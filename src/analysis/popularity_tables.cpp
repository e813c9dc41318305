// The popularity combination tables (人気組合せ馬連, ﾜｲﾄﾞ低, ﾜｲﾄﾞ高, 馬単, 三連複): every combination of
// a bet type in its popularity order of one snapshot, with its odds and, for each of its horses,
// the rank in four other orders (win, place low, place high, quinella share) and a verdict.
//
// Layout: the rows hold the labelled positions one after another (row k is the k-th labelled
// position, column 0 shows k) and a table has k + 1 rows. On the bracket basis the same-bracket
// pairs occupy positions of the bracket order without a label; they are left out rather than shown
// as empty rows, so every labelled combination stays inside the table.
#include "analysis/popularity_tables.h"

#include <array>
#include <cmath>
#include <cstring>

#include "analysis/popularity_order.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr size_t kColumns = 11;

// Sets a cell to a short text of N bytes (a fixed-size copy: these tables write about 17000
// cells per race, so the plain assign is worth avoiding).
template <size_t N>
void SetText(std::string& cell, const char* text) {
  cell.resize(N);
  std::memcpy(cell.data(), text, N);
}

// "%3d" of a running count (1..816).
void PutCount(std::string& out, int k) {
  if (k < 0 || k > 999) {
    out = Format("%3d", k);
    return;
  }
  char buf[3] = {' ', ' ', static_cast<char>('0' + k % 10)};
  if (k >= 10) buf[1] = static_cast<char>('0' + k / 10 % 10);
  if (k >= 100) buf[0] = static_cast<char>('0' + k / 100);
  SetText<3>(out, buf);
}

// "%6.1f" of an odds value. Odds are whole tenths, so below 10000.0 the text is that of the
// tenths; anything else goes through printf.
void PutOdds(std::string& out, double odds) {
  const double tenths = std::round(odds * 10.0);
  if (tenths >= -9999 && tenths <= 99999 && tenths / 10.0 == odds) {
    char buf[6];
    FormatOdds6(static_cast<int>(tenths), buf);
    SetText<6>(out, buf);
  } else {
    out = Format("%6.1f", odds);
  }
}

// Horse number of the two characters at label[pos] (" 3", "12"); 0 when they are no number.
int NumberAt(std::string_view label, size_t pos) {
  if (label.size() < pos + 2) return 0;
  const char hi = label[pos], lo = label[pos + 1];
  if (lo < '0' || lo > '9') return 0;
  if (hi == ' ') return lo - '0';
  if (hi < '0' || hi > '9') return 0;
  return (hi - '0') * 10 + (lo - '0');
}

// For one snapshot and each of the four rank orders (win, place low, place high, quinella share):
// every horse's circled rank ("①".."⑱", "－" without a rank: two CP932 bytes each) and whether
// that rank is worse than 5.
struct RankMarks {
  static constexpr int kOrders = 4;
  char mark[kOrders][kMaxHorses + 1][2];
  bool over5[kOrders][kMaxHorses + 1];

  explicit RankMarks(const std::array<const int*, kOrders>& orders) {
    for (int o = 0; o < kOrders; ++o)
      for (int h = 0; h <= kMaxHorses; ++h) {
        const int rank = h == 0 ? 0 : orders[static_cast<size_t>(o)][h];
        const std::string_view m = HorseMark(rank);
        mark[o][h][0] = m.size() > 0 ? m[0] : ' ';
        mark[o][h][1] = m.size() > 1 ? m[1] : ' ';
        over5[o][h] = rank > 5;
      }
  }
};

// Columns 3..10 of one row: per rank order the circled ranks of the members joined by "-", and
// "○" when every rank is 5 or less ("×" otherwise; a missing rank does not make it "×").
template <int Members>
void PutRanks(std::vector<std::string>& row, const RankMarks& marks, const int* members) {
  static const std::string_view kGood = CP932("○");
  static const std::string_view kBad = CP932("×");
  constexpr size_t kWidth = 3 * Members - 1;
  for (int o = 0; o < RankMarks::kOrders; ++o) {
    char text[kWidth];
    bool good = true;
    for (int m = 0; m < Members; ++m) {
      const int h = members[m];
      if (m > 0) text[3 * m - 1] = '-';
      text[3 * m] = marks.mark[o][h][0];
      text[3 * m + 1] = marks.mark[o][h][1];
      if (marks.over5[o][h]) good = false;
    }
    SetText<kWidth>(row[3 + 2 * static_cast<size_t>(o)], text);
    const std::string_view verdict = good ? kGood : kBad;  // two CP932 bytes
    SetText<2>(row[4 + 2 * static_cast<size_t>(o)], verdict.data());
  }
}

// A label that is not empty after trimming (a full label has a digit in its second byte).
template <size_t LabelWidth>
bool Labelled(const FixedText<LabelWidth>& label) {
  if (label.size == LabelWidth && label.bytes[1] >= '0' && label.bytes[1] <= '9') return true;
  return !IsBlank(label.view());
}

// Fills one table from its labels of positions 1..positions. odds_of(label, odds) gives false when
// the label names no combination of the table's kind (the odds cell then stays empty).
template <size_t LabelWidth, typename OddsOf>
void FillTable(Grid& grid, const FixedText<LabelWidth>* labels, int positions,
               const RankMarks& marks, OddsOf odds_of) {
  constexpr int kMembers = LabelWidth == 8 ? 3 : 2;
  std::array<int, kSRFCount> labelled;
  int k = 0;
  for (int r = 1; r <= positions; ++r)
    if (Labelled(labels[r])) labelled[static_cast<size_t>(k++)] = r;

  const size_t cols = grid.empty() || grid[0].size() < kColumns ? kColumns : grid[0].size();
  ResizeGrid(grid, static_cast<size_t>(k) + 1, cols);
  for (int i = 0; i < k; ++i) {
    auto& row = grid[static_cast<size_t>(i) + 1];
    const std::string_view label = labels[labelled[static_cast<size_t>(i)]].view();
    PutCount(row[0], i + 1);
    if (label.size() == LabelWidth)
      SetText<LabelWidth>(row[1], label.data());
    else
      row[1].assign(label);
    double odds = 0;
    if (odds_of(label, odds))
      PutOdds(row[2], odds);
    else
      row[2].clear();
    int members[kMembers] = {};
    for (int m = 0; m < kMembers; ++m) {
      const int h = NumberAt(label, 3 * static_cast<size_t>(m));
      members[m] = h <= kMaxHorses ? h : 0;
    }
    PutRanks<kMembers>(row, marks, members);
    for (size_t c = kColumns; c < cols; ++c) row[c].clear();
  }
}

}  // namespace

void FillCombinationTables(RaceModel& model, const RaceContext& ctx, int s) {
  const int S = s == 2 ? 2 : 1;
  const RaceSlot& race = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const RankMarks ranks({a.TanNinki[S], a.FukuNinki[S], a.FukuHighNinki[S], a.UmarenTokuhyoNinki[S]});

  // Quinella: on the bracket basis the labels are bracket pairs and show bracket-quinella odds.
  const bool bracket_basis = !a.UmarenBasis;
  FillTable(model.GridNamed("StringGrid7"), a.UmarenNinkiJun[S], kUmarenCount, ranks,
            [&](std::string_view label, double& odds) {
              const int c = bracket_basis ? WakuIndex(label) : UmarenIndex(label);
              if (c == 0) return false;
              odds = bracket_basis ? race.WakuOz[S][c] : race.UmarenOz[S][c];
              return true;
            });
  FillTable(model.GridNamed("StringGrid4"), a.WideLowNinkiJun[S], kUmarenCount, ranks,
            [&](std::string_view label, double& odds) {
              const int c = UmarenIndex(label);
              if (c == 0) return false;
              odds = race.WideOzLow[S][c];
              return true;
            });
  FillTable(model.GridNamed("StringGrid5"), a.WideHighNinkiJun[S], kUmarenCount, ranks,
            [&](std::string_view label, double& odds) {
              const int c = UmarenIndex(label);
              if (c == 0) return false;
              odds = race.WideOzHigh[S][c];
              return true;
            });
  FillTable(model.GridNamed("StringGrid6"), a.UmatanNinkiJun[S], kUmatanCount, ranks,
            [&](std::string_view label, double& odds) {
              const int c = UmatanIndex(label);
              if (c == 0) return false;
              odds = race.UmatanOz[S][c];
              return true;
            });
  FillTable(model.GridNamed("StringGrid8"), a.SRFNinkiJun[S], kSRFCount, ranks,
            [&](std::string_view label, double& odds) {
              const int c = SRFIndex(label);
              if (c == 0) return false;
              odds = race.SRFOz[S][c];
              return true;
            });
}

}  // namespace torvane
