// Race video ("JRA-RV"): the video key of a race and the check-then-play of the selected race
// through JV-Link, which hands the video to the JRA-VAN race video player.
//
// Headless: the information boxes come back as a text for the caller to show (OK button, no
// beep). JV-Link errors of the check are not reported and the result of the play is not
// examined; both codes are returned for whoever wants them.
#pragma once

#include <string>
#include <string_view>

#include "acquire/jv_link.h"
#include "racing/day_data.h"

namespace torvane {

// The video key of a race from its race card (RA record): year (positions 12-15), month-day
// (16-19), track code (20-21) and race number (26-27), twelve characters yyyymmddvvrr. The
// meeting and day numbers of the race key are left out. The fields are taken as they stand.
std::string RaceVideoKey(std::string_view race_card);

enum class RaceVideoOutcome {
  kNoDay,        // no day selected: nothing called
  kNoRace,       // no race selected: nothing called
  kNoVideo,      // JVMVCheck 0
  kPlayed,       // JVMVCheck 1, JVMVPlay called
  kCheckFailed,  // JVMVCheck gave anything else: nothing shown
};

struct RaceVideoResult {
  RaceVideoOutcome outcome = RaceVideoOutcome::kNoDay;
  std::string message;  // the information box to show (CP932); empty: none
  std::string key;      // the video key asked for; empty when nothing was called
  int check_result = 0;
  int play_result = 0;  // only when played
};

// A press of "JRA-RV". day: the loaded day, null when no day is selected in the day list;
// current_slot: the race selected in the race list (CurrentSlot), -1 when none.
RaceVideoResult PlayRaceVideo(JvLink& link, const DayData* day, int current_slot);

}  // namespace torvane
