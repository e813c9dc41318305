// What every step of the race pipeline reads: the loaded day, the selected slot, and the few
// settings and lists of the main window the steps consult.
#pragma once

#include "racing/day_data.h"

namespace torvane {

class SignalHorseList;

struct RaceContext {
  const DayData& day;
  int slot;                                  // CurrentSlot
  const SignalHorseList* signal_horses;      // may be null: no signal horses
  int current_year;                          // Japan-time calendar year, for ages

  const RaceSlot& race() const { return day.Slots[slot]; }
  const RaceAnalysis& analysis() const { return day.Analysis[slot]; }
  // HorseCount as a number, 0..18.
  int Horses() const { return race().Horses(); }
};

}  // namespace torvane
