// The movement of one race's odds through the day, read from the odds archive (docs/archive.md):
// the win odds and win vote share of every horse and the quinella odds of the ten most popular
// pairs at every announcement, the times of the race's two snapshots, and the biggest moves of
// the win odds from the first snapshot to the second and over the last ten minutes before post.
//
// Every announcement is read by the analysis' own odds reader (TransferOddsRecord) into a copy
// of the race's slot, so the values are those the analysis would take from a day file holding
// that record. A withdrawn or blank odds field is a gap (no value), never a zero.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/odds_archive.h"
#include "racing/day_data.h"

namespace torvane {

// Reads every announcement of the race of `scratch` (its race key) and odds kind (1..5) from the
// archive, in announcement order, each into snapshot 1 of `scratch` (a copy of the race's slot:
// its horse count decides the horses read), and hands it to `visit` with its entry. Returns the
// archive's error, or the refusal of a record that is not of the kind's width (CP932); empty when
// every announcement was read.
std::string ReadOddsSeries(const OddsArchive& archive, RaceSlot& scratch, int kind,
                           const std::function<void(const ArchiveEntry&, const RaceSlot&)>& visit);

// The values of one line over the announcements of its kind (index as the times); nullopt where
// the field was withdrawn or blank.
struct MovementLine {
  std::string label;  // "01" for horse 1; "03-07" for the quinella pair 3-7
  int horse = 0;      // the win lines: the horse number
  int bracket = 0;    // the win lines: the horse's bracket (1..8; 0 when unknown)
  std::vector<std::optional<double>> values;

  friend bool operator==(const MovementLine&, const MovementLine&) = default;
};

// One horse's row of a table of moves: the win odds before and after, the change of the odds in
// percent of the odds before, and the change of the win vote share in points. A value is nullopt
// where an odds field is a gap (or there is no announcement to compare).
struct MoveRow {
  int horse = 0;
  int bracket = 0;
  std::string horse_name;  // CP932, trailing blanks removed
  std::optional<double> before;
  std::optional<double> after;
  std::optional<double> change_percent;
  std::optional<double> share_change;

  friend bool operator==(const MoveRow&, const MoveRow&) = default;
};

// A table of moves between two announcements of the win odds (yyyymmddhhmm; nullopt when there is
// none of that end), one row per horse in horse-number order.
struct MoveTable {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  std::vector<MoveRow> rows;

  friend bool operator==(const MoveTable&, const MoveTable&) = default;
};

// The late moves are measured from the announcement at or before this many minutes before post
// to the last announcement.
inline constexpr int kLateMoveMinutes = 10;
// The quinella lines drawn: the most popular pairs at the latest announcement.
inline constexpr int kQuinellaLines = 10;

struct OddsMovement {
  std::string race_key;
  std::int64_t post = 0;  // the post time as yyyymmddhhmm; 0 when the race card has none
  // The snapshots of the day data: the announcement time of each snapshot's win odds record;
  // nullopt for a snapshot the day does not hold.
  std::optional<std::int64_t> first_snapshot;
  std::optional<std::int64_t> second_snapshot;

  std::vector<std::int64_t> win_times;  // the win odds (O1) announcements, yyyymmddhhmm
  std::vector<MovementLine> win_odds;   // horses 1 .. the registered count
  std::vector<MovementLine> win_share;  // the win vote share (%) of the same horses
  std::vector<std::int64_t> quinella_times;  // the quinella (O2) announcements
  // The kQuinellaLines most popular pairs at the latest quinella announcement (lowest odds first,
  // ties by pair order), fewer when fewer pairs have odds there.
  std::vector<MovementLine> quinella_odds;

  MoveTable snapshot_moves;  // the first snapshot to the second
  MoveTable late_moves;      // the last kLateMoveMinutes minutes before post

  // There is no announcement of either kind in the archive.
  bool empty() const { return win_times.empty() && quinella_times.empty(); }

  friend bool operator==(const OddsMovement&, const OddsMovement&) = default;
};

// A read: the movement, or the archive's error (CP932) and an empty movement.
struct OddsMovementRead {
  OddsMovement movement;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The movement of the race in slot n of the loaded day (a slot without a race gives an empty
// movement).
OddsMovementRead ReadOddsMovement(const OddsArchive& archive, const DayData& day, int n);

}  // namespace torvane
