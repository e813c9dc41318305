// The popularity-change tab (人気変動). Everything but the 本命指数 needs the second win snapshot;
// the quinella and wide comparisons also need their own second snapshot and the quinella basis.
#include "analysis/popularity_change.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "racing/bytes.h"
#include "racing/combinations.h"

namespace torvane {
namespace {

constexpr size_t kCountEntries = 7;  // changes 0..5 and "6以上"
constexpr int kCompared = 5;         // positions 1..5 of the comparisons

using Texts = std::vector<std::string>;

Texts& Cleared(RaceModel& model, const char* name, size_t size) {
  Texts& texts = model.Family(name, size);
  for (auto& t : texts) t.clear();
  return texts;
}

// One comparison block: the horse or label, its difference to the position above (↓差) and its
// change since the first snapshot (→差).
struct Block {
  Texts& subject;
  Texts& down;
  Texts& right;
};

Block ClearedBlock(RaceModel& model, const char* subject, const char* down, const char* right) {
  return {Cleared(model, subject, kCompared), Cleared(model, down, kCompared),
          Cleared(model, right, kCompared)};
}

// Combinations at positions 1..5 of a pair order of snapshot 2.
void ComparePairs(Block& b, const FixedText<5>* order_2, const double* odds_1,
                  const double* odds_2) {
  int previous = 0;
  for (int i = 1; i <= kCompared; ++i) {
    const size_t row = static_cast<size_t>(i - 1);
    const std::string_view label = order_2[i].view();
    const int c = UmarenIndex(label);
    if (IsBlank(label)) {
      previous = 0;
      continue;
    }
    b.subject[row].assign(label);
    if (c == 0) {
      previous = 0;
      continue;
    }
    if (i == 1)
      b.down[row] = "-";
    else if (previous != 0)
      b.down[row] = Format("%8.1f", odds_2[c] - odds_2[previous]);
    b.right[row] = Format("%8.1f", odds_1[c] - odds_2[c]);
    previous = c;
  }
}

}  // namespace

double HonmeiIndex(const ChangeDistribution& d, int horses) {
  if (horses <= 0) return 0.0;
  const double index = static_cast<double>(d.fuku[0] + d.fuku[1]) / horses * 100.0 - 1.0;
  return index < 0 ? 0.0 : index;
}

void ClearPopularityChange(RaceModel& model) {
  for (const char* name : {"HendoTanCount", "HendoFukuCount"})
    for (std::string& text : model.Family(name, kCountEntries)) text.clear();
  ClearedBlock(model, "HendoTanUma", "HendoTanDown", "HendoTanRight");
  ClearedBlock(model, "HendoFukuUma", "HendoFukuDown", "HendoFukuRight");
  ClearedBlock(model, "HendoUmarenKumi", "HendoUmarenDown", "HendoUmarenRight");
  ClearedBlock(model, "HendoWideKumi", "HendoWideDown", "HendoWideRight");
  model.Label("Label2291").clear();
}

ChangeDistribution FillPopularityChange(RaceModel& model, const RaceContext& ctx) {
  const RaceSlot& race = ctx.race();
  const RaceAnalysis& a = ctx.analysis();
  const int n = ctx.Horses();

  Texts& tan_counts = model.Family("HendoTanCount", kCountEntries);
  Texts& fuku_counts = model.Family("HendoFukuCount", kCountEntries);
  Block tan = ClearedBlock(model, "HendoTanUma", "HendoTanDown", "HendoTanRight");
  Block fuku = ClearedBlock(model, "HendoFukuUma", "HendoFukuDown", "HendoFukuRight");
  Block umaren = ClearedBlock(model, "HendoUmarenKumi", "HendoUmarenDown", "HendoUmarenRight");
  Block wide = ClearedBlock(model, "HendoWideKumi", "HendoWideDown", "HendoWideRight");

  ChangeDistribution d;
  if (race.OzPresent[kO1][2]) {
    // Every horse at a win position of snapshot 2; one without a place rank there counts as 0.
    for (int r = 1; r <= n; ++r) {
      const int h = a.TanNinkiJun[2][r];
      if (h < 1) continue;
      ++d.tan[static_cast<size_t>(std::min(std::abs(a.TanNinkiHendo[h]), 6))];
      ++d.fuku[static_cast<size_t>(std::min(std::abs(a.FukuNinkiHendo[h]), 6))];
    }

    // Win and place: a position is skipped as a whole when no horse holds its win position.
    for (int i = 1; i <= kCompared; ++i) {
      const size_t row = static_cast<size_t>(i - 1);
      const int h = a.TanNinkiJun[2][i];
      if (h < 1) continue;
      tan.subject[row] = Format("%2d", h);
      tan.down[row] = i == 1 ? std::string("-")
                             : Format("%6.1f", race.TanOz[2][h] - race.TanOz[2][a.TanNinkiJun[2][i - 1]]);
      tan.right[row] = Format("%6.1f", race.TanOz[1][h] - race.TanOz[2][h]);

      const int p = a.FukuNinkiJun[2][i];
      const int above = i > 1 ? a.FukuNinkiJun[2][i - 1] : 0;
      if (i == 1) fuku.down[row] = "-";
      if (p < 1) continue;
      fuku.subject[row] = Format("%2d", p);
      if (i > 1 && above >= 1)
        fuku.down[row] = Format("%6.1f", race.FukuOzLow[2][p] - race.FukuOzLow[2][above]);
      fuku.right[row] = Format("%6.1f", race.FukuOzLow[1][p] - race.FukuOzLow[2][p]);
    }

    if (a.UmarenBasis) {
      if (race.OzPresent[kO2][2]) ComparePairs(umaren, a.UmarenNinkiJun[2], race.UmarenOz[1], race.UmarenOz[2]);
      if (race.OzPresent[kO3][2]) ComparePairs(wide, a.WideLowNinkiJun[2], race.WideOzLow[1], race.WideOzLow[2]);
    }
  }

  for (size_t i = 0; i < kCountEntries; ++i) {
    tan_counts[i] = std::to_string(d.tan[i]);
    fuku_counts[i] = std::to_string(d.fuku[i]);
  }
  model.Label("Label2291") = Format("%5.1f", HonmeiIndex(d, n));
  return d;
}

}  // namespace torvane
