#include "analysis/derivation.h"

#include <cmath>
#include <cstring>

#include "analysis/popularity_order.h"
#include "racing/bytes.h"

namespace torvane {

struct DerivationScratch {
  HorseOddsOrder horses;
  CombinationOrder combos;
  ShareOrder shares;
};

namespace {

// A combination label into a text of its width. The label of a valid index always has that
// width, so the copy has a fixed size (this runs for every ranked combination of the day).
template <size_t N>
void PutLabel(FixedText<N>& out, std::string_view label) {
  if (label.size() == N) {
    std::memcpy(out.bytes, label.data(), N);
    out.size = static_cast<uint8_t>(N);
  } else {
    out = label;
  }
}

void ResetAnalysis(RaceAnalysis& a) {
  bool harai_loaded = a.HaraiLoaded;  // owned by the payoff import, not by the derivation
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  a.HaraiLoaded = harai_loaded;
  for (int s = 1; s <= kSnapshots; ++s) {
    for (int h = 1; h <= kMaxHorses; ++h) {
      a.TanTokuhyo[s][h] = -1.0;
      a.UmarenTokuhyo[s][h] = -1.0;
      a.JikuumaTekisei[s][h] = -1.0;
      a.Tanrendoai[s][h] = kNoTanrendoai;
    }
    for (int w = 1; w <= kMaxBrackets; ++w) a.WakuTokuhyo[s][w] = -1.0;
  }
}

// Win order and the two place orders.
void DeriveHorseOrders(const RaceSlot& r, RaceAnalysis& a, int s, HorseOddsOrder& order) {
  order.Clear();
  for (int h = 1; h <= kMaxHorses; ++h) {
    if (r.TanOz[s][h] > 0) {
      a.TanTokuhyo[s][h] = WinVoteShare(r.TanOz[s][h]);
      order.Add(OddsInTenths(r.TanOz[s][h]), OddsInTenths(r.FukuOzLow[s][h]), h);
    }
  }
  order.Sort();
  a.RunnerCount[s] = order.size();
  for (int i = 0; i < order.size(); ++i) {
    int h = order.NumberAt(i);
    a.TanNinki[s][h] = i + 1;
    a.TanNinkiJun[s][i + 1] = h;
  }

  order.Clear();
  for (int h = 1; h <= kMaxHorses; ++h)
    if (r.FukuOzLow[s][h] > 0)
      order.Add(OddsInTenths(r.FukuOzLow[s][h]), OddsInTenths(r.TanOz[s][h]), h);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) {
    int h = order.NumberAt(i);
    a.FukuNinki[s][h] = i + 1;
    a.FukuNinkiJun[s][i + 1] = h;
  }

  order.Clear();
  for (int h = 1; h <= kMaxHorses; ++h)
    if (r.FukuOzHigh[s][h] > 0)
      order.Add(OddsInTenths(r.FukuOzHigh[s][h]), OddsInTenths(r.TanOz[s][h]), h);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) a.FukuHighNinki[s][order.NumberAt(i)] = i + 1;

  for (int h = 1; h <= kMaxHorses; ++h)
    if (r.TanOz[s][h] > 0 && r.FukuOzLow[s][h] > 0)
      a.JikuumaTekisei[s][h] = r.TanOz[s][h] / r.FukuOzLow[s][h];
}

// Fills an order with every combination whose odds are present.
template <size_t N>
void FillOrder(CombinationOrder& order, const double (&odds)[N]) {
  order.Fill(odds);
}

// Positions of a pair order read as quinella positions (quinella, wide, and the bracket list
// standing in for quinella): rank per quinella index, label per position, top-20 counts. A bracket
// pair a-b stands for the quinella pair of horses a and b; a same-bracket pair holds a position
// but has no quinella index and no label.
void ReadPairPositions(const CombinationOrder& order, bool bracket_list, int* ninki,
                       FixedText<5>* ninki_jun, int* top20) {
  for (int i = 0; i < order.size(); ++i) {
    const int r = i + 1, c = order.IndexAt(i);
    Pair p = bracket_list ? WakuPair(c) : UmarenPair(c);
    if (p.first == p.second) continue;
    ninki[bracket_list ? UmarenIndexOf(p.first, p.second) : c] = r;
    PutLabel(ninki_jun[r], bracket_list ? WakuLabel(c) : UmarenLabel(c));
    if (r <= 20) {
      ++top20[p.first];
      ++top20[p.second];
    }
  }
}

void DeriveQuinella(const RaceSlot& r, RaceAnalysis& a, int s, CombinationOrder& order,
                    bool& list_holds_pairs) {
  const int field = r.Horses();
  if (r.OzPresent[kO2][s]) {
    FillOrder(order, r.UmarenOz[s]);
    list_holds_pairs = true;
    double sums[kMaxHorses + 1] = {};
    int bracket[kMaxHorses + 1];
    for (int h = 1; h <= kMaxHorses; ++h) bracket[h] = BracketOf(field, h);
    for (int c = 1; c <= kUmarenCount; ++c) {
      if (!(r.UmarenOz[s][c] > 0)) continue;
      Pair p = UmarenPair(c);
      int wa = bracket[p.first], wb = bracket[p.second];
      char kumi[8];
      int len = 0;
      for (int w : {wa, -1, wb}) {
        if (w < 0) {
          kumi[len++] = '-';
        } else {
          if (w >= 10) kumi[len++] = static_cast<char>('0' + (w / 10) % 10);
          kumi[len++] = static_cast<char>('0' + w % 10);
        }
      }
      a.UmarenWakuKumi[s][c] = std::string_view(kumi, static_cast<size_t>(len));
      int w = WakuIndexOf(wa, wb);
      a.UmarenWakuOz[s][c] = w != 0 ? r.WakuOz[s][w] : 0.0;
      // Each horse's share sums its combinations in index order.
      const double share = 37.5 / r.UmarenOz[s][c];
      sums[p.first] += share;
      sums[p.second] += share;
    }
    for (int h = 1; h <= kMaxHorses; ++h)
      if (sums[h] > 0) a.UmarenTokuhyo[s][h] = sums[h];
  }

  bool bracket_list = false;
  if (r.OzPresent[kO1][s]) {
    if (!a.UmarenBasis) {
      FillOrder(order, r.WakuOz[s]);
      list_holds_pairs = true;
      bracket_list = true;
    }
    // Each bracket's share sums its combinations in index order (a same-bracket pair once).
    double sums[kMaxBrackets + 1] = {};
    for (int c = 1; c <= kWakuCount; ++c) {
      if (!(r.WakuOz[s][c] > 0)) continue;
      const Pair p = WakuPair(c);
      const double share = 37.5 / r.WakuOz[s][c];
      sums[p.first] += share;
      if (p.second != p.first) sums[p.second] += share;
    }
    for (int w = 1; w <= kMaxBrackets; ++w) {
      const double sum = sums[w];
      if (sum > 0) {
        a.WakuTokuhyo[s][w] = sum;
        if (!a.UmarenBasis) a.UmarenTokuhyo[s][w] = sum;
      }
    }
  }

  // The list holds quinella keys, bracket keys standing in for them, or (neither kind present)
  // the place keys of the horse orders, whose text never reads as a pair label.
  if (list_holds_pairs && !order.empty())
    ReadPairPositions(order, bracket_list, a.UmarenNinki[s],
                      a.UmarenNinkiJun[s], a.Umaren20[s]);
}

void DeriveShareRanks(RaceAnalysis& a, int s, ShareOrder& order) {
  order.Clear();
  for (int h = 1; h <= kMaxHorses; ++h)
    if (a.UmarenTokuhyo[s][h] > 0) order.Add(a.UmarenTokuhyo[s][h], h);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) a.UmarenTokuhyoNinki[s][order.NumberAt(i)] = order.size() - i;

  order.Clear();
  for (int w = 1; w <= kMaxBrackets; ++w)
    if (a.WakuTokuhyo[s][w] > 0) order.Add(a.WakuTokuhyo[s][w], w);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) a.WakuTokuhyoNinki[s][order.NumberAt(i)] = order.size() - i;

  for (int h = 1; h <= kMaxHorses; ++h)
    if (a.TanTokuhyo[s][h] > 0 && a.UmarenTokuhyo[s][h] > 0)
      a.Tanrendoai[s][h] = a.TanTokuhyo[s][h] - a.UmarenTokuhyo[s][h];
}

void DeriveSnapshot(const RaceSlot& r, RaceAnalysis& a, int s, DerivationScratch& w) {
  DeriveHorseOrders(r, a, s, w.horses);

  bool list_holds_pairs = false;
  DeriveQuinella(r, a, s, w.combos, list_holds_pairs);

  if (r.OzPresent[kO3][s]) {
    FillOrder(w.combos, r.WideOzLow[s]);
    ReadPairPositions(w.combos, false, a.WideLowNinki[s], a.WideLowNinkiJun[s], a.WideLow20[s]);
    FillOrder(w.combos, r.WideOzHigh[s]);
    ReadPairPositions(w.combos, false, a.WideHighNinki[s], a.WideHighNinkiJun[s],
                      a.WideHigh20[s]);
  }

  if (r.OzPresent[kO4][s]) {
    FillOrder(w.combos, r.UmatanOz[s]);
    for (int i = 0; i < w.combos.size(); ++i) {
      const int r1 = i + 1, c = w.combos.IndexAt(i);
      a.UmatanNinki[s][c] = r1;
      PutLabel(a.UmatanNinkiJun[s][r1], UmatanLabel(c));
      if (r1 <= 20) {
        Pair p = UmatanPair(c);
        ++a.Umatan20[s][p.first];
        ++a.Umatan20[s][p.second];
      }
    }
  }

  if (r.OzPresent[kO5][s]) {
    FillOrder(w.combos, r.SRFOz[s]);
    for (int i = 0; i < w.combos.size(); ++i) {
      const int r1 = i + 1, c = w.combos.IndexAt(i);
      a.SRFNinki[s][c] = r1;
      PutLabel(a.SRFNinkiJun[s][r1], SRFLabel(c));
      if (r1 <= 20) {
        Triple t = SRFTriple(c);
        ++a.SRF20[s][t.first];
        ++a.SRF20[s][t.second];
        ++a.SRF20[s][t.third];
      }
    }
  }

  DeriveShareRanks(a, s, w.shares);
}

}  // namespace

Deriver::Deriver() {
  for (auto& scratch : scratch_) scratch = std::make_unique<DerivationScratch>();
}
Deriver::~Deriver() = default;

void Deriver::DeriveSlot(DayData& day, int n, int lane) {
  const RaceSlot& r = day.Slots[n];
  RaceAnalysis& a = day.Analysis[n];
  if (!r.RacePresent) return;
  ResetAnalysis(a);
  a.UmarenBasis = ReadInt(r.HorseCount.view()) >= 9 || day.Post2005;
  for (int s = 1; s <= kSnapshots; ++s) DeriveSnapshot(r, a, s, *scratch_[lane]);

  a.BaseRunnerCount = a.RunnerCount[1] >= 1 ? a.RunnerCount[1] : 0;
  if (a.RunnerCount[2] >= 1 && a.RunnerCount[2] < a.RunnerCount[1])
    a.BaseRunnerCount = a.RunnerCount[2];
  for (int h = 1; h <= kMaxHorses; ++h) {
    if (a.TanNinki[2][h] >= 1) a.TanNinkiHendo[h] = a.TanNinki[1][h] - a.TanNinki[2][h];
    if (a.FukuNinki[2][h] >= 1) a.FukuNinkiHendo[h] = a.FukuNinki[1][h] - a.FukuNinki[2][h];
    if (a.UmarenTokuhyoNinki[2][h] >= 1)
      a.UmarenTokuhyoNinkiHendo[h] = a.UmarenTokuhyoNinki[1][h] - a.UmarenTokuhyoNinki[2][h];
  }
}

}  // namespace torvane
