#include "analysis/transfer.h"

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

// Records in the buffers always have their full width, so fields are taken without clipping.
inline double Odds(std::string_view record, int pos, int len) {
  return ParseOddsField(record.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)));
}

void TransferOdds(DayData& day, int n) {
  RaceSlot& slot = day.Slots[n];
  const int horses = slot.Horses();
  for (int s = 1; s <= kSnapshots; ++s) {
    for (int k = kO1; k <= kO5; ++k) {
      std::string_view rec = day.RawOdds(k, s, n);
      slot.OzTime[k][s] = FieldAt(rec, odds::kHourMinute, odds::kHourMinuteLen);
      slot.OzPresent[k][s] = !IsBlank(slot.OzTime[k][s].view());
    }
    std::string_view o1 = day.RawO1[s][n];
    for (int h = 1; h <= horses; ++h) {
      slot.TanOz[s][h] = Odds(o1, odds::TanPos(h), odds::kTanLen);
      slot.FukuOzLow[s][h] = Odds(o1, odds::FukuLowPos(h), odds::kFukuLen);
      slot.FukuOzHigh[s][h] = Odds(o1, odds::FukuHighPos(h), odds::kFukuLen);
    }
    for (int c = 1; c <= kWakuCount; ++c)
      slot.WakuOz[s][c] = Odds(o1, odds::WakuPos(c), odds::kWakuLen);
    std::string_view o2 = day.RawO2[s][n];
    for (int c = 1; c <= kUmarenCount; ++c)
      slot.UmarenOz[s][c] = Odds(o2, odds::UmarenPos(c), odds::kUmarenLen);
    std::string_view o3 = day.RawO3[s][n];
    for (int c = 1; c <= kUmarenCount; ++c) {
      slot.WideOzLow[s][c] = Odds(o3, odds::WideLowPos(c), odds::kWideLen);
      slot.WideOzHigh[s][c] = Odds(o3, odds::WideHighPos(c), odds::kWideLen);
    }
    std::string_view o4 = day.RawO4[s][n];
    for (int c = 1; c <= kUmatanCount; ++c)
      slot.UmatanOz[s][c] = Odds(o4, odds::UmatanPos(c), odds::kUmatanLen);
    std::string_view o5 = day.RawO5[s][n];
    for (int c = 1; c <= kSRFCount; ++c)
      slot.SRFOz[s][c] = Odds(o5, odds::SRFPos(c), odds::kSRFLen);
  }
}

}  // namespace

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

void TransferSlots(DayData& day, const AcquisitionTimes& times) {
  const std::string first = Format("%04d", times.first_hhmm);
  for (int n = 0; n < kSlotCount; ++n) {
    RaceSlot& slot = day.Slots[n];
    TransferCard(slot, day.RawRA[n]);
    const int horses = slot.Horses();
    for (int h = 1; h <= horses; ++h) TransferHorse(slot, h, day.RawSE[n][h]);
    if (slot.RacePresent) {
      slot.GetTime1 = first;
      slot.GetTime2 = SecondAcquisitionTime(slot.PostTime.view(), times);
    }
    TransferOdds(day, n);
  }
}

}  // namespace torvane
