// Derivation: the values every analysis view reads, computed once per day load for every race.
//
// For each present race and each snapshot: popularity orders of every bet type, vote shares, the
// two indicators (Tanrendoai, JikuumaTekisei), top-20 frequencies and, after both snapshots, the
// base runner count and the changes of popularity between the snapshots.
#pragma once

#include <memory>

#include "racing/day_data.h"

namespace torvane {

// The win vote share (%) of a horse from its win odds (> 0): the 80 % of the win pool paid back,
// over the odds.
inline double WinVoteShare(double tan_oz) { return 80.0 / tan_oz; }

// Reusable scratch space of the derivation (the sorted work lists); holding one avoids any
// allocation per race.
struct DerivationScratch;

class Deriver {
 public:
  // Lanes: independent scratch spaces, so that two threads can derive different slots at once.
  static constexpr int kLanes = 2;

  Deriver();
  ~Deriver();
  Deriver(const Deriver&) = delete;
  Deriver& operator=(const Deriver&) = delete;

  // Derives slot n of the day (nothing when the slot holds no race). It reads day.Slots[n] and
  // day.Post2005 and writes only day.Analysis[n]; lane (0 .. kLanes - 1) picks the scratch space.
  // The result does not depend on the lane.
  void DeriveSlot(DayData& day, int n, int lane = 0);

 private:
  std::unique_ptr<DerivationScratch> scratch_[kLanes];
};

}  // namespace torvane
