// Derivation: the values every analysis view reads, computed once per day load for every race.
//
// For each present race and each snapshot: popularity orders of every bet type, vote shares, the
// two indicators (Tanrendoai, JikuumaTekisei), top-20 frequencies and, after both snapshots, the
// base runner count and the changes of popularity between the snapshots.
#pragma once

#include "racing/day_data.h"

namespace torvane {

// Reusable scratch space of the derivation (the sorted work lists); holding one avoids any
// allocation per race.
struct DerivationScratch;

class Deriver {
 public:
  Deriver();
  ~Deriver();
  Deriver(const Deriver&) = delete;
  Deriver& operator=(const Deriver&) = delete;

  // Derives slot n of the day (nothing when the slot holds no race).
  void DeriveSlot(DayData& day, int n);

 private:
  DerivationScratch* scratch_;
};

}  // namespace torvane
