// The analysis at another pair of times: a day's odds files rebuilt in memory from the odds
// archive as the program would have written them had it fetched every race's odds at two other
// moments, and the day loaded with them in place of its odds files (which are never touched).
//
// The pair (OddsPair) is the first moment as a time of day and the second either as minutes
// before each race's post time, by the program's own rule for the planned second snapshot
// (SecondAcquisitionTime: post minus the minutes, one minute later when that is not after the
// first time; no second moment for a race without a post time), or as a time of day, the same
// for every race (two recorded announcements picked from a race's list; equal moments give the
// same record to both snapshots). For every race and odds kind the archive's
// announcement in force at each moment (AtOrBefore, on the race's day) is "fetched", earlier
// moment first, and kept by the odds files' rule (day_file_store.h): the first record received
// fills the first snapshot, a later one with a newer announcement time the second. So:
// - a race with nothing announced by the first moment gets the second moment's record as its
//   first snapshot and no second, as a day whose first fetch found nothing;
// - a second moment before the first is simply the earlier fetch;
// - a race of which the archive holds nothing has no odds at all (blank lines), not the day
//   files' records: the pair shown is the archive's, and the report names such races.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/day_loader.h"
#include "analysis/transfer.h"
#include "archive/odds_archive.h"
#include "racing/day_data.h"
#include "shell/clock.h"

namespace torvane {

// The largest number of minutes before post the second moment may be given.
inline constexpr int kMaxPairMinutesBeforePost = 720;

// A time of day "hh:mm" (or "h:mm"), either moment's, as the number hhmm; nullopt unless hours
// 0-23 and minutes 0-59.
std::optional<int> PairFirstTime(std::string_view hh_mm);
// A whole number of minutes 0..kMaxPairMinutesBeforePost; nullopt for anything else.
std::optional<int> PairMinutesBeforePost(std::string_view minutes);

// The pair of moments. second_hhmm, when given, is the second moment as a time of day and
// second_minutes is then unused.
struct OddsPair {
  int first_hhmm = 940;            // hhmm
  int second_minutes = 20;         // minutes before post
  std::optional<int> second_hhmm;  // hhmm

  // As the day's acquisition times (the first time and the minutes before post).
  AcquisitionTimes times() const { return {first_hhmm, second_minutes}; }
};

// What the rebuilt odds of one race rest on.
struct PairRace {
  int slot = 0;
  std::string race_key;
  std::int64_t first_at = 0;   // the first moment, yyyymmddhhmm
  std::int64_t second_at = 0;  // the second moment; 0: none (minutes before post, no post time)
  bool in_archive = false;     // the archive holds some announcement of the race
  bool first_found = false;    // some kind had an announcement at or before the first moment
  bool second_found = false;   // the same at the second moment
};

struct PairOdds {
  DayOddsLines lines;
  std::vector<PairRace> races;  // the day's races in slot order
  std::string error;            // CP932: the archive could not be read (the lines are then empty)

  // The race of a slot; null when the slot has no race.
  const PairRace* RaceOfSlot(int slot) const;
};

// The odds of the day's races (RawRA, by slot) at the pair, from the archive; the records are
// decoded on both lanes of `team` when one is given.
PairOdds RebuildPairOdds(const DayData& day, const OddsArchive& archive,
                         const OddsPair& pair, TaskTeam* team = nullptr);

struct PairLoadResult {
  DayLoadResult load;
  PairOdds odds;  // its lines are spent by the load; races and error stay
  bool ok() const { return load.outcome == LoadOutcome::Loaded && odds.error.empty(); }
};

// LoadDay with the odds of the pair in place of the odds files (no placeholder file is written).
// The slots' planned acquisition times (GetTime1, GetTime2) stay those of `settings`: the
// automatic acquisition, the schedule window and the companion import go by them while the pair
// is shown. When the archive cannot be read the day is loaded without odds and odds.error says why.
PairLoadResult LoadDayAtPair(DayData& day, Deriver& deriver, const std::filesystem::path& data_dir,
                             std::string_view day_entry, LoadSettings settings,
                             std::string_view today_entry, const OddsArchive& archive,
                             const OddsPair& pair, LoadProgress* progress = nullptr);

// Opens the application folder's archive for reading; an empty string when it opened, otherwise
// the message (CP932): the archive is missing, cannot be opened, or this build has none.
std::string OpenPairArchive(OddsArchive& archive, const std::filesystem::path& app_dir,
                            const Clock& clock);

// The times of day (hhmm) of a race's announcements in the archive, every odds kind together,
// oldest first, each once; only those announced on the race's own day (the day of its key).
ArchiveRead<std::vector<int>> RecordedAnnouncementTimes(const OddsArchive& archive,
                                                        std::string_view race_key);

// The captions (CP932): "ｵｯｽﾞ: 1回目 09:45 / 2回目 発走5分前（履歴より）",
// "ｵｯｽﾞ: 1回目 09:45 / 2回目 11:20（履歴より）" and "ｵｯｽﾞ: 記録したｽﾅｯﾌﾟｼｮｯﾄ".
std::string PairCaption(const OddsPair& pair);
std::string RecordedSnapshotsCaption();

// The note on a race rebuilt without a record at one of the moments (CP932): the archive holds
// nothing of it, nothing by either moment, or nothing by the first; empty otherwise.
std::string PairRaceNote(const PairRace& race);

}  // namespace torvane
