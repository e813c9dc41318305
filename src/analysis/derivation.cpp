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

// Odds in tenths; the values come from one-decimal fields, so the rounding is exact.
int Tenths(double odds) { return static_cast<int>(std::lround(odds * 10.0)); }

// The two numbers of a pair label " a- b"; false when the label has another form.
bool PairNumbers(std::string_view label, int& a, int& b) {
  Pair p = UmarenPair(UmarenIndex(label));
  if (p.first == 0) return false;
  a = p.first;
  b = p.second;
  return true;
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
      a.TanTokuhyo[s][h] = 80.0 / r.TanOz[s][h];
      order.Add(Tenths(r.TanOz[s][h]), Tenths(r.FukuOzLow[s][h]), h);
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
    if (r.FukuOzLow[s][h] > 0) order.Add(Tenths(r.FukuOzLow[s][h]), Tenths(r.TanOz[s][h]), h);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) {
    int h = order.NumberAt(i);
    a.FukuNinki[s][h] = i + 1;
    a.FukuNinkiJun[s][i + 1] = h;
  }

  order.Clear();
  for (int h = 1; h <= kMaxHorses; ++h)
    if (r.FukuOzHigh[s][h] > 0) order.Add(Tenths(r.FukuOzHigh[s][h]), Tenths(r.TanOz[s][h]), h);
  order.Sort();
  for (int i = 0; i < order.size(); ++i) a.FukuHighNinki[s][order.NumberAt(i)] = i + 1;

  for (int h = 1; h <= kMaxHorses; ++h)
    if (r.TanOz[s][h] > 0 && r.FukuOzLow[s][h] > 0)
      a.JikuumaTekisei[s][h] = r.TanOz[s][h] / r.FukuOzLow[s][h];
}

// Fills an order with every combination whose odds are present.
template <size_t N>
void FillOrder(CombinationOrder& order, const double (&odds)[N]) {
  order.Clear();
  for (size_t c = 1; c < N; ++c)
    if (odds[c] > 0) order.Add(Tenths(odds[c]), static_cast<int>(c));
  order.Sort();
}

// Positions of a pair order whose labels read as quinella labels (quinella, wide, and the bracket
// list standing in for quinella): rank per quinella index, label per position, top-20 counts.
void ReadPairPositions(const CombinationOrder& order, std::string_view (*label_of)(int),
                       int* ninki, FixedText<5>* ninki_jun, int* top20) {
  for (int i = 0; i < order.size(); ++i) {
    const int r = i + 1;
    std::string_view label = label_of(order.IndexAt(i));
    int a = 0, b = 0;
    if (!PairNumbers(label, a, b)) continue;  // a same-bracket pair holds a position, no index
    ninki[UmarenIndexOf(a, b)] = r;
    ninki_jun[r] = label;
    if (r <= 20) {
      ++top20[a];
      ++top20[b];
    }
  }
}

void DeriveQuinella(const RaceSlot& r, RaceAnalysis& a, int s, CombinationOrder& order,
                    bool& list_holds_pairs) {
  const int field = r.Horses();
  if (r.OzPresent[kO2][s]) {
    FillOrder(order, r.UmarenOz[s]);
    list_holds_pairs = true;
    for (int c = 1; c <= kUmarenCount; ++c) {
      if (!(r.UmarenOz[s][c] > 0)) continue;
      Pair p = UmarenPair(c);
      int wa = BracketOf(field, p.first), wb = BracketOf(field, p.second);
      char kumi[8];
      int len = std::snprintf(kumi, sizeof kumi, "%d-%d", wa, wb);
      a.UmarenWakuKumi[s][c] = std::string_view(kumi, static_cast<size_t>(len > 0 ? len : 0));
      int w = WakuIndexOf(wa, wb);
      a.UmarenWakuOz[s][c] = w != 0 ? r.WakuOz[s][w] : 0.0;
    }
    for (int h = 1; h <= kMaxHorses; ++h) {
      double sum = 0.0;
      for (int c = 1; c <= kUmarenCount; ++c) {
        if (!(r.UmarenOz[s][c] > 0)) continue;
        Pair p = UmarenPair(c);
        if (p.first == h || p.second == h) sum += 37.5 / r.UmarenOz[s][c];
      }
      if (sum > 0) a.UmarenTokuhyo[s][h] = sum;
    }
  }

  bool bracket_list = false;
  if (r.OzPresent[kO1][s]) {
    if (!a.UmarenBasis) {
      FillOrder(order, r.WakuOz[s]);
      list_holds_pairs = true;
      bracket_list = true;
    }
    for (int w = 1; w <= kMaxBrackets; ++w) {
      double sum = 0.0;
      for (int c = 1; c <= kWakuCount; ++c) {
        if (!(r.WakuOz[s][c] > 0)) continue;
        Pair p = WakuPair(c);
        if (p.first == w || p.second == w) sum += 37.5 / r.WakuOz[s][c];
      }
      if (sum > 0) {
        a.WakuTokuhyo[s][w] = sum;
        if (!a.UmarenBasis) a.UmarenTokuhyo[s][w] = sum;
      }
    }
  }

  // The list holds quinella keys, bracket keys standing in for them, or (neither kind present)
  // the place keys of the horse orders, whose text never reads as a pair label.
  if (list_holds_pairs && !order.empty())
    ReadPairPositions(order, bracket_list ? WakuLabel : UmarenLabel, a.UmarenNinki[s],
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
    ReadPairPositions(w.combos, UmarenLabel, a.WideLowNinki[s], a.WideLowNinkiJun[s], a.WideLow20[s]);
    FillOrder(w.combos, r.WideOzHigh[s]);
    ReadPairPositions(w.combos, UmarenLabel, a.WideHighNinki[s], a.WideHighNinkiJun[s],
                      a.WideHigh20[s]);
  }

  if (r.OzPresent[kO4][s]) {
    FillOrder(w.combos, r.UmatanOz[s]);
    for (int i = 0; i < w.combos.size(); ++i) {
      const int r1 = i + 1, c = w.combos.IndexAt(i);
      a.UmatanNinki[s][c] = r1;
      a.UmatanNinkiJun[s][r1] = UmatanLabel(c);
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
      a.SRFNinkiJun[s][r1] = SRFLabel(c);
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

Deriver::Deriver() : scratch_(new DerivationScratch) {}
Deriver::~Deriver() { delete scratch_; }

void Deriver::DeriveSlot(DayData& day, int n) {
  const RaceSlot& r = day.Slots[n];
  RaceAnalysis& a = day.Analysis[n];
  if (!r.RacePresent) return;
  ResetAnalysis(a);
  a.UmarenBasis = ReadInt(r.HorseCount.view()) >= 9 || day.Post2005;
  for (int s = 1; s <= kSnapshots; ++s) DeriveSnapshot(r, a, s, *scratch_);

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
