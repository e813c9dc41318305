/*
 * Holds one day's race slots, per-race analysis and raw JV-Data record buffers, and resets them in
 * parts. Slots are split at KekkaRank into transfer fields and result fields, so either part can
 * be cleared without touching the other. Raw odds buffers are reached by kind through the switches
 * of RawOdds, AssignRawOdds and BlankRawOdds. NewDayData gives the starting state: slots and
 * analysis zeroed with the Tanrendoai sentinel set, and raw records filled with spaces.
 */
#include "racing/day_data.h"

#include <cstddef>
#include <new>
#include <type_traits>

#include "racing/bytes.h"

namespace torvane {

// Clamped to 0..18, so the count is always usable as a loop bound over horses.
int RaceSlot::Horses() const {
  long long n = ReadInt(HorseCount.view());
  if (n < 0) return 0;
  if (n > kMaxHorses) return kMaxHorses;
  return static_cast<int>(n);
}

// k picks the record kind; s and n index into it unchecked and must be in range. An unknown k
// gives an empty view, and the two functions below do nothing for one.
std::string_view DayData::RawOdds(int k, int s, int n) const {
  switch (k) {
    case kO1: return RawO1[s][n];
    case kO2: return RawO2[s][n];
    case kO3: return RawO3[s][n];
    case kO4: return RawO4[s][n];
    case kO5: return RawO5[s][n];
  }
  return {};
}

void DayData::AssignRawOdds(int k, int s, int n, std::string_view text) {
  switch (k) {
    case kO1: RawO1[s][n].Assign(text); break;
    case kO2: RawO2[s][n].Assign(text); break;
    case kO3: RawO3[s][n].Assign(text); break;
    case kO4: RawO4[s][n].Assign(text); break;
    case kO5: RawO5[s][n].Assign(text); break;
  }
}

void DayData::BlankRawOdds(int k, int s, int n) {
  switch (k) {
    case kO1: RawO1[s][n].Blank(); break;
    case kO2: RawO2[s][n].Blank(); break;
    case kO3: RawO3[s][n].Blank(); break;
    case kO4: RawO4[s][n].Blank(); break;
    case kO5: RawO5[s][n].Blank(); break;
  }
}

// Every field of these plain records is a byte array, a bool, an int or a double, so zero bytes
// are exactly "empty, false, 0, 0.0".
void DayData::Reset() {
  ResetSlots();
  for (int n = 0; n < kSlotCount; ++n) ResetAnalysis(n);
}

void DayData::ResetSlots() { std::memset(static_cast<void*>(Slots), 0, sizeof Slots); }

// A slot splits at KekkaRank: the fields before it, then the result fields to its end.
static_assert(std::is_standard_layout_v<RaceSlot>);
// offsetof is only well defined for a standard-layout type, hence the assertion just above.
constexpr size_t kResultsOffset = offsetof(RaceSlot, KekkaRank);

void DayData::ResetResultFields() {
  for (RaceSlot& slot : Slots)
    std::memset(reinterpret_cast<char*>(&slot) + kResultsOffset, 0, sizeof slot - kResultsOffset);
}

// Clears only the fields before KekkaRank of slot n (0..kSlotCount−1) and keeps its results.
void DayData::ResetTransferFields(int n) {
  std::memset(static_cast<void*>(&Slots[n]), 0, kResultsOffset);
}

void DayData::ResetAnalysis(int n) {
  RaceAnalysis& a = Analysis[n];
  std::memset(static_cast<void*>(&a), 0, sizeof a);
  // The zeroing leaves 0 in every entry, so the sentinel is written afterwards; row and column 0
  // stay zero.
  for (int s = 1; s <= kSnapshots; ++s)
    for (int h = 1; h <= kMaxHorses; ++h) a.Tanrendoai[s][h] = kNoTanrendoai;
}

void DayData::BlankRawBuffers() {
  BlankRaceRecords();
  BlankOddsRecords();
}

void DayData::BlankRaceRecords() {
  // Raw records are blanked with ASCII spaces, not zeros, the blank form of their fixed-width
  // text.
  std::memset(static_cast<void*>(RawRA), ' ', sizeof RawRA);
  std::memset(static_cast<void*>(RawSE), ' ', sizeof RawSE);
  std::memset(static_cast<void*>(RawHR), ' ', sizeof RawHR);
}

void DayData::BlankOddsRecords() {
  std::memset(static_cast<void*>(RawO1), ' ', sizeof RawO1);
  std::memset(static_cast<void*>(RawO2), ' ', sizeof RawO2);
  std::memset(static_cast<void*>(RawO3), ' ', sizeof RawO3);
  std::memset(static_cast<void*>(RawO4), ' ', sizeof RawO4);
  std::memset(static_cast<void*>(RawO5), ' ', sizeof RawO5);
}

std::unique_ptr<DayData> NewDayData() {
  auto day = std::make_unique<DayData>();  // value-initialised: all zero
  day->LoadedSlotCount = 0;
  // Reset comes before BlankRawBuffers, so the raw buffers end as spaces while every other field
  // is zero.
  day->Reset();
  day->BlankRawBuffers();
  return day;
}

}  // namespace torvane
