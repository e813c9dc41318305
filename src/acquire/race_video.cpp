/*
 * Builds a race's video key from its RA record and checks, then plays, the video through JV-Link,
 * returning a result for the caller to show.
 */
#include "acquire/race_video.h"

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {

std::string RaceVideoKey(std::string_view race_card) {
  std::string key(FieldAt(race_card, head::kDate, head::kDateLen));  // year and month-day
  key += FieldAt(race_card, head::kTrackCode, 2);
  key += FieldAt(race_card, head::kRaceNumber, 2);
  return key;
}

RaceVideoResult PlayRaceVideo(JvLink& link, const DayData* day, int current_slot) {
  RaceVideoResult result;
  if (day == nullptr) {
    result.outcome = RaceVideoOutcome::kNoDay;
    result.message = CP932("開催日が選択されていません。");
    return result;
  }
  // Range check before RawRA is indexed by the slot.
  if (current_slot < 0 || current_slot >= kSlotCount) {
    result.outcome = RaceVideoOutcome::kNoRace;
    result.message = CP932("レースが選択されていません。");
    return result;
  }
  result.key = RaceVideoKey(day->RawRA[current_slot]);
  result.check_result = link.JVMVCheck(result.key);
  // Only the exists code leads to play; any other check code leaves play_result at 0 and the
  // message empty.
  if (result.check_result == jv::kNoVideo) {
    result.outcome = RaceVideoOutcome::kNoVideo;
    result.message = CP932("このレースの映像はありません。");
  } else if (result.check_result == jv::kVideoExists) {
    result.outcome = RaceVideoOutcome::kPlayed;
    result.play_result = link.JVMVPlay(result.key);
  } else {
    result.outcome = RaceVideoOutcome::kCheckFailed;
  }
  return result;
}

}  // namespace torvane
