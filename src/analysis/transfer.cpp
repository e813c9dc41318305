#include "analysis/transfer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "racing/bytes.h"

namespace torvane {
namespace {

std::string TwoDigits(int v) { return Format("%02d", v); }

std::string HhmmOfMinutes(int total) { return TwoDigits(total / 60) + TwoDigits(total % 60); }

void TransferCard(RaceSlot& slot, std::string_view ra) {
  slot.RacePresent = !IsBlank(FieldAt(ra, head::kYear, head::kYearLen));
  slot.RaceKey = FieldAt(ra, head::kRaceKey, head::kRaceKeyLen);
  slot.RaceName = FieldAt(ra, ra::kRaceName, ra::kRaceNameLen);
  slot.GradeCode = FieldAt(ra, ra::kGrade, 1);
  slot.WeightRuleCode = FieldAt(ra, ra::kWeightRule, 1);
  slot.ConditionCode = FieldAt(ra, ra::kCondition, ra::kConditionLen);
  slot.Distance = FieldAt(ra, ra::kDistance, ra::kDistanceLen);
  slot.TrackCode = FieldAt(ra, ra::kTrackType, ra::kTrackTypeLen);
  slot.PostTime = FieldAt(ra, ra::kPostTime, ra::kPostTimeLen);
  slot.HorseCount = FieldAt(ra, ra::kHorseCount, ra::kHorseCountLen);
}

void TransferHorse(RaceSlot& slot, int h, std::string_view se) {
  slot.Umaban[h] = FieldAt(se, se::kHorseNumber, se::kHorseNumberLen);
  slot.Wakuban[h] = FieldAt(se, se::kBracket, 1);
  slot.RegNo[h] = FieldAt(se, se::kRegNo, se::kRegNoLen);
  slot.HorseName[h] = FieldAt(se, se::kHorseName, se::kHorseNameKept);
  slot.SexCode[h] = FieldAt(se, se::kSex, 1);
  slot.Weight[h] = FieldAt(se, se::kWeight, se::kWeightLen);
  slot.JockeyCode[h] = FieldAt(se, se::kJockeyCode, se::kJockeyCodeLen);
  slot.JockeyName[h] = FieldAt(se, se::kJockeyName, se::kJockeyNameLen);
  slot.TrainerCode[h] = FieldAt(se, se::kTrainerCode, se::kTrainerCodeLen);
  slot.TrainerName[h] = FieldAt(se, se::kTrainerName, se::kTrainerNameLen);
}

// The odds field of Len bytes at 1-based position pos, in tenths as the odds field rule reads it.
// Records in the buffers always have their full width, so fields are taken without clipping.
//
// Delivered odds fields are zero-padded digits ("0123"), all blank (combinations beyond the field,
// interleaved with the others) or rarely a withdrawal mark, and this runs for every field of a day
// (over 200,000, most of a load's parsing time). So the field is read as one 8-byte word and the
// two common forms are recognised and converted with word arithmetic (SWAR) instead of byte by
// byte; any other form goes through the general rule, which gives the same tenths for the two.
// The word is the 8 bytes ending at the field's end (every odds field starts after byte 8 of its
// record, so they lie inside it); in little-endian order the field takes the top Len bytes and
// the bytes before it are replaced by '0' (leading zeros) or ' ' for the tests.
static_assert(std::endian::native == std::endian::little);

template <int Len>
inline int OddsTenths(std::string_view record, int pos) {
  static_assert(Len >= 1 && Len <= 8);
  const char* field = record.data() + (pos - 1);
  uint64_t word;
  std::memcpy(&word, field + Len - 8, 8);
  constexpr int kShift = 8 * (8 - Len);
  constexpr uint64_t kBefore = kShift == 0 ? 0 : ~uint64_t{0} >> (64 - kShift);  // bytes before
  constexpr uint64_t kZeros = 0x3030303030303030;
  constexpr uint64_t kBlanks = 0x2020202020202020;
  const uint64_t digits = (word & ~kBefore) | (kZeros & kBefore);
  // Every byte is '0'..'9' exactly when its high nibble is 3 and adding 6 does not carry into it.
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
  const bool all_digits =
      ((digits & kHighNibbles) | (((digits + 0x0606060606060606) & kHighNibbles) >> 4)) ==
      0x3333333333333333;
  const bool all_blank = ((word & ~kBefore) | (kBlanks & kBefore)) == kBlanks;
  if (!(all_digits | all_blank))
    return ParseOddsTenths(std::string_view(field, static_cast<size_t>(Len)));
  // Eight digits (first at the low byte) to their number: adjacent digits are combined into
  // 2-digit, then 4-digit, then the 8-digit value by multiplications that add shifted copies.
  uint64_t v = digits - kZeros;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  return all_digits ? static_cast<int>(static_cast<uint32_t>(v)) : -20;
}

template <int Len>
inline double Odds(std::string_view record, int pos) {
  return OddsTenths<Len>(record, pos) / 10.0;
}

// Whether the record holds only spaces from 1-based position pos to its end. Every odds field
// there then reads as blank, so its lists are filled without reading field by field: a slot
// without a race and a snapshot that was not delivered keep the blank placeholder record, which
// is common (morning loads, smaller days) and would otherwise cost as much as a delivered one.
bool BlankFrom(std::string_view record, int pos) {
  static const std::string kSpaces(512, ' ');
  std::string_view rest = record.substr(std::min(record.size(), static_cast<size_t>(pos - 1)));
  while (!rest.empty()) {
    const size_t n = std::min(rest.size(), kSpaces.size());
    if (std::memcmp(rest.data(), kSpaces.data(), n) != 0) return false;
    rest.remove_prefix(n);
  }
  return true;
}

// The odds of every combination of a list (out[1..N-1]); the fields of Len bytes start at First
// and follow each other every Step bytes. All are read as tenths first and then divided in a
// loop of its own, which the compiler turns into paired divisions (the divisions are otherwise a
// large part of this step's time). A blank record (BlankFrom) gives blank odds throughout.
template <int Len, int First, int Step, size_t N>
void OddsList(std::string_view record, bool blank, double (&out)[N]) {
  static_assert(First - 1 + Len >= 8);  // the 8-byte word of the first field lies in the record
  if (blank) {
    std::fill(out + 1, out + N, kOddsEmpty);
    return;
  }
  constexpr int kCount = static_cast<int>(N) - 1;
  int tenths[kCount];
  for (int c = 0; c < kCount; ++c) tenths[c] = OddsTenths<Len>(record, First + Step * c);
  for (int c = 0; c < kCount; ++c) out[c + 1] = tenths[c] / 10.0;
}

// The first odds field of each record kind, O1..O5.
constexpr int kFirstOddsPos[kO5 + 1] = {0, odds::TanPos(1), odds::UmarenPos(1), odds::WideLowPos(1),
                                        odds::UmatanPos(1), odds::SRFPos(1)};

void TransferOdds(DayData& day, int n) {
  for (int s = 1; s <= kSnapshots; ++s)
    for (int k = kO1; k <= kO5; ++k) TransferOddsRecord(day.Slots[n], s, k, day.RawOdds(k, s, n));
}

}  // namespace

void TransferOddsRecord(RaceSlot& slot, int s, int k, std::string_view rec) {
  slot.OzTime[k][s] = FieldAt(rec, odds::kHourMinute, odds::kHourMinuteLen);
  slot.OzPresent[k][s] = !IsBlank(slot.OzTime[k][s].view());
  const bool blank = BlankFrom(rec, kFirstOddsPos[k]);
  switch (k) {
    case kO1:
      for (int h = 1, horses = slot.Horses(); h <= horses; ++h) {
        if (blank) {
          slot.TanOz[s][h] = slot.FukuOzLow[s][h] = slot.FukuOzHigh[s][h] = kOddsEmpty;
          continue;
        }
        slot.TanOz[s][h] = Odds<odds::kTanLen>(rec, odds::TanPos(h));
        slot.FukuOzLow[s][h] = Odds<odds::kFukuLen>(rec, odds::FukuLowPos(h));
        slot.FukuOzHigh[s][h] = Odds<odds::kFukuLen>(rec, odds::FukuHighPos(h));
      }
      OddsList<odds::kWakuLen, odds::WakuPos(1), odds::WakuPos(2) - odds::WakuPos(1)>(
          rec, blank, slot.WakuOz[s]);
      break;
    case kO2:
      OddsList<odds::kUmarenLen, odds::UmarenPos(1), odds::UmarenPos(2) - odds::UmarenPos(1)>(
          rec, blank, slot.UmarenOz[s]);
      break;
    case kO3:
      OddsList<odds::kWideLen, odds::WideLowPos(1), odds::WideLowPos(2) - odds::WideLowPos(1)>(
          rec, blank, slot.WideOzLow[s]);
      OddsList<odds::kWideLen, odds::WideHighPos(1), odds::WideHighPos(2) - odds::WideHighPos(1)>(
          rec, blank, slot.WideOzHigh[s]);
      break;
    case kO4:
      OddsList<odds::kUmatanLen, odds::UmatanPos(1), odds::UmatanPos(2) - odds::UmatanPos(1)>(
          rec, blank, slot.UmatanOz[s]);
      break;
    case kO5:
      OddsList<odds::kSRFLen, odds::SRFPos(1), odds::SRFPos(2) - odds::SRFPos(1)>(
          rec, blank, slot.SRFOz[s]);
      break;
    default:
      break;
  }
}

std::string SecondAcquisitionTime(std::string_view post_time, const AcquisitionTimes& times) {
  if (post_time.size() != 4) return {};
  for (char c : post_time)
    if (c < '0' || c > '9') return {};
  int hours = (post_time[0] - '0') * 10 + (post_time[1] - '0');
  int minutes = (post_time[2] - '0') * 10 + (post_time[3] - '0');
  if (minutes > 59) return {};
  int t = hours * 60 + minutes - times.second_minutes;
  if (t < 0) return {};
  std::string second = HhmmOfMinutes(t);
  if (ReadInt(second) <= times.first_hhmm) second = HhmmOfMinutes(t + 1);
  return second;
}

void TransferSlot(DayData& day, int n, const AcquisitionTimes& times) {
  RaceSlot& slot = day.Slots[n];
  day.ResetTransferFields(n);  // what is not written below (horses beyond the field, ...) is empty
  TransferCard(slot, day.RawRA[n]);
  const int horses = slot.Horses();
  for (int h = 1; h <= horses; ++h) TransferHorse(slot, h, day.RawSE[n][h]);
  if (slot.RacePresent) {
    slot.GetTime1 = Format("%04d", times.first_hhmm);
    slot.GetTime2 = SecondAcquisitionTime(slot.PostTime.view(), times);
  }
  TransferOdds(day, n);
}

void TransferSlots(DayData& day, const AcquisitionTimes& times) {
  for (int n = 0; n < kSlotCount; ++n) TransferSlot(day, n, times);
}

}  // namespace torvane
