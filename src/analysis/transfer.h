// Transfer: raw day records into the 36 race slots.
//
// Race card fields, the horses, the planned acquisition times and both odds snapshots of every bet
// type converted to numbers (-1.0 withdrawn, -2.0 empty), for all 36 slots.
#pragma once

#include "racing/day_data.h"

namespace torvane {

struct AcquisitionTimes {
  int first_hhmm = 940;     // Time/First: the first snapshot's time of day, HHMM as a number
  int second_minutes = 20;  // Time/Second: minutes before post for the second snapshot
};

void TransferSlots(DayData& day, const AcquisitionTimes& times);
// Slot n alone: every field of day.Slots[n] above its results (which it leaves alone) is reset
// and then filled. It reads only slot n's raw records and writes only day.Slots[n], so different
// slots may be transferred on different threads at once.
void TransferSlot(DayData& day, int n, const AcquisitionTimes& times);

// Snapshot s (1, 2) of odds kind k (1..5) of a slot from one stored odds line, as the transfer
// reads it: the announcement time (OzTime, OzPresent) and every odds list of the kind (O1: win
// and place of horses 1..Horses() and the bracket pairs), -1.0 withdrawn, -2.0 blank. The line
// must have the kind's full width. The rest of the slot is left alone.
void TransferOddsRecord(RaceSlot& slot, int s, int k, std::string_view record);

// The planned second acquisition time for a post time (HHMM text): post minus the minutes, or one
// minute after that when it is not later than the first time. Empty when the post time is not a
// time of day (four digits, minutes below 60) or the result would fall before midnight.
std::string SecondAcquisitionTime(std::string_view post_time, const AcquisitionTimes& times);

}  // namespace torvane
