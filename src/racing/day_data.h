// The one loaded meeting day: raw record buffers, 36 race slots and one analysis record per slot.
//
// Everything has a fixed size: a load overwrites the previous day and nothing is allocated per
// race. Arrays keep the domain's own 1-based indices (snapshot s = 1, 2; horse h = 1..18; bracket
// w = 1..8; combination c = 1..count; popularity position r = 1..count); element 0 is unused.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "racing/combinations.h"
#include "racing/fixed_text.h"
#include "racing/records.h"

namespace torvane {

inline constexpr int kSlotCount = 36;
inline constexpr int kSnapshots = 2;
inline constexpr int kOddsKinds = 5;  // O1..O5

// Odds kind numbers k of the per-kind arrays.
enum OddsKind { kO1 = 1, kO2 = 2, kO3 = 3, kO4 = 4, kO5 = 5 };

struct RaceSlot {
  bool RacePresent;
  FixedText<16> RaceKey;
  FixedText<60> RaceName;
  FixedText<1> GradeCode;
  FixedText<1> WeightRuleCode;
  FixedText<3> ConditionCode;
  FixedText<4> Distance;
  FixedText<2> TrackCode;  // track type and direction (RA 706), not the venue
  FixedText<4> PostTime;
  FixedText<4> GetTime1;
  FixedText<4> GetTime2;
  FixedText<2> HorseCount;

  FixedText<2> Umaban[kMaxHorses + 1];
  FixedText<1> Wakuban[kMaxHorses + 1];
  FixedText<10> RegNo[kMaxHorses + 1];
  FixedText<18> HorseName[kMaxHorses + 1];
  FixedText<1> SexCode[kMaxHorses + 1];
  FixedText<3> Weight[kMaxHorses + 1];
  FixedText<5> JockeyCode[kMaxHorses + 1];
  FixedText<5> TrainerCode[kMaxHorses + 1];
  FixedText<8> JockeyName[kMaxHorses + 1];
  FixedText<8> TrainerName[kMaxHorses + 1];

  bool OzPresent[kOddsKinds + 1][kSnapshots + 1];
  FixedText<4> OzTime[kOddsKinds + 1][kSnapshots + 1];

  double TanOz[kSnapshots + 1][kMaxHorses + 1];
  double FukuOzLow[kSnapshots + 1][kMaxHorses + 1];
  double FukuOzHigh[kSnapshots + 1][kMaxHorses + 1];
  double WakuOz[kSnapshots + 1][kWakuCount + 1];
  double UmarenOz[kSnapshots + 1][kUmarenCount + 1];
  double WideOzLow[kSnapshots + 1][kUmarenCount + 1];
  double WideOzHigh[kSnapshots + 1][kUmarenCount + 1];
  double UmatanOz[kSnapshots + 1][kUmatanCount + 1];
  double SRFOz[kSnapshots + 1][kSRFCount + 1];

  // The results: final results (from the SE records) and payoffs (from the HR record). Every
  // field above is written by the transfer into the slot.
  int KekkaRank[kMaxHorses + 1];
  int KekkaNinki[kMaxHorses + 1];
  double KekkaTanOz[kMaxHorses + 1];

  int HaraiTanUmaban[4], HaraiTanNinki[4], HaraiTanYen[4];
  int HaraiFukuUmaban[6], HaraiFukuNinki[6], HaraiFukuYen[6];
  FixedText<6> HaraiWakuKumi[4];
  int HaraiWakuNinki[4], HaraiWakuYen[4];
  FixedText<6> HaraiUmarenKumi[4];
  int HaraiUmarenNinki[4], HaraiUmarenYen[4];
  FixedText<6> HaraiWideKumi[8];
  int HaraiWideNinki[8], HaraiWideYen[8];
  FixedText<6> HaraiUmatanKumi[7];
  int HaraiUmatanNinki[7], HaraiUmatanYen[7];
  FixedText<9> HaraiSRFKumi[4];
  int HaraiSRFNinki[4], HaraiSRFYen[4];

  // The registered horse count as a number, limited to 0..18.
  int Horses() const;
};

struct RaceAnalysis {
  bool HaraiLoaded;
  int RunnerCount[kSnapshots + 1];
  int BaseRunnerCount;
  bool UmarenBasis;

  int TanNinki[kSnapshots + 1][kMaxHorses + 1];
  int TanNinkiJun[kSnapshots + 1][kMaxHorses + 1];
  int FukuNinki[kSnapshots + 1][kMaxHorses + 1];
  int FukuNinkiJun[kSnapshots + 1][kMaxHorses + 1];
  int FukuHighNinki[kSnapshots + 1][kMaxHorses + 1];

  int UmarenNinki[kSnapshots + 1][kUmarenCount + 1];
  int WideLowNinki[kSnapshots + 1][kUmarenCount + 1];
  int WideHighNinki[kSnapshots + 1][kUmarenCount + 1];
  int UmatanNinki[kSnapshots + 1][kUmatanCount + 1];
  int SRFNinki[kSnapshots + 1][kSRFCount + 1];

  FixedText<5> UmarenNinkiJun[kSnapshots + 1][kUmarenCount + 1];
  FixedText<5> WideLowNinkiJun[kSnapshots + 1][kUmarenCount + 1];
  FixedText<5> WideHighNinkiJun[kSnapshots + 1][kUmarenCount + 1];
  FixedText<5> UmatanNinkiJun[kSnapshots + 1][kUmatanCount + 1];
  FixedText<8> SRFNinkiJun[kSnapshots + 1][kSRFCount + 1];

  int Umaren20[kSnapshots + 1][kMaxHorses + 1];
  int WideLow20[kSnapshots + 1][kMaxHorses + 1];
  int WideHigh20[kSnapshots + 1][kMaxHorses + 1];
  int Umatan20[kSnapshots + 1][kMaxHorses + 1];
  int SRF20[kSnapshots + 1][kMaxHorses + 1];

  double TanTokuhyo[kSnapshots + 1][kMaxHorses + 1];
  double UmarenTokuhyo[kSnapshots + 1][kMaxHorses + 1];
  double WakuTokuhyo[kSnapshots + 1][kMaxBrackets + 1];
  int UmarenTokuhyoNinki[kSnapshots + 1][kMaxHorses + 1];
  int WakuTokuhyoNinki[kSnapshots + 1][kMaxBrackets + 1];

  double Tanrendoai[kSnapshots + 1][kMaxHorses + 1];
  double JikuumaTekisei[kSnapshots + 1][kMaxHorses + 1];

  int TanNinkiHendo[kMaxHorses + 1];
  int FukuNinkiHendo[kMaxHorses + 1];
  int UmarenTokuhyoNinkiHendo[kMaxHorses + 1];

  FixedText<5> UmarenWakuKumi[kSnapshots + 1][kUmarenCount + 1];
  double UmarenWakuOz[kSnapshots + 1][kUmarenCount + 1];
};

inline constexpr double kNoTanrendoai = 10000.0;

// A fixed-width record buffer: one stored line without CR LF.
template <int Width>
struct RawRecord {
  char bytes[Width];
  std::string_view view() const { return {bytes, static_cast<size_t>(Width)}; }
  operator std::string_view() const { return view(); }
  void Blank() { std::memset(bytes, ' ', Width); }
  // Copies text, cut or padded with spaces to the width.
  void Assign(std::string_view text) {
    size_t n = text.size() < static_cast<size_t>(Width) ? text.size() : static_cast<size_t>(Width);
    std::memcpy(bytes, text.data(), n);
    std::memset(bytes + n, ' ', Width - n);
  }
};

struct DayData {
  RawRecord<kWidthRA> RawRA[kSlotCount];
  RawRecord<kWidthSE> RawSE[kSlotCount][kMaxHorses + 1];
  RawRecord<kWidthHR> RawHR[kSlotCount];
  RawRecord<960> RawO1[kSnapshots + 1][kSlotCount];
  RawRecord<2040> RawO2[kSnapshots + 1][kSlotCount];
  RawRecord<2652> RawO3[kSnapshots + 1][kSlotCount];
  RawRecord<4029> RawO4[kSnapshots + 1][kSlotCount];
  RawRecord<12291> RawO5[kSnapshots + 1][kSlotCount];
  // (Snapshot row 0 of the odds buffers is unused: nothing writes or reads it; it stays blank.)

  std::string RaFileName, SeFileName, HrFileName;  // paths of the loaded day's files (UTF-8)
  int LoadedSlotCount;
  bool Post2005;
  int LastRaceIndex;
  int AutoRdataGetMinutes;

  RaceSlot Slots[kSlotCount];
  RaceAnalysis Analysis[kSlotCount];

  // The raw odds record of kind k (1..5), snapshot s, slot n.
  std::string_view RawOdds(int k, int s, int n) const;
  void AssignRawOdds(int k, int s, int n, std::string_view text);
  void BlankRawOdds(int k, int s, int n);

  // Every RaceSlot and RaceAnalysis field empty, false, 0 or 0.0, except Tanrendoai (10000.0).
  void Reset();
  // The same, for the race slots alone and for the analysis record of slot n alone.
  void ResetSlots();
  void ResetAnalysis(int n);
  // The same for the result fields of every race slot alone (KekkaRank onwards), and for the
  // fields above them, which the transfer writes, in slot n alone.
  void ResetResultFields();
  void ResetTransferFields(int n);
  // Every raw record buffer of all slots and both snapshots filled with spaces.
  void BlankRawBuffers();
  // The same, for the RA, SE and HR buffers alone and for the odds buffers alone.
  void BlankRaceRecords();
  void BlankOddsRecords();
};

// DayData is large (several MB); it lives on the heap, zero-initialised.
std::unique_ptr<DayData> NewDayData();

}  // namespace torvane
