// Series capture: on race day, the automatic odds acquisition also polls the races on sale between
// their first snapshot and post, more often as post comes closer, and keeps every announcement it
// reads in the odds archive only (source SeriesCapture). The day files keep exactly the two planned
// snapshots: a series poll never writes them.
//
// The policy (docs/archive.md): a race is polled every 10 minutes until an hour before post,
// every 5 until 30 minutes before, every 2 until 10 before and every minute in the last 10, the
// post minute included (the final announcement comes at post); the clock starts at its last poll
// or snapshot, and a race whose post minute has passed is no longer polled.
// The planned snapshots always come first: the automatic fetches of a clock minute share a budget
// of kAutomaticCyclesPerMinute JVRTOpen cycles, which the snapshots use first (and may exceed:
// they are never held back), and series polls take only what is left once no snapshot is due. When
// the budget is short the most urgent races go first: closest to post, then longest since their
// last poll.
//
// The decisions are pure functions of minutes after midnight; the poll itself (one JVRTOpen
// "0B30" cycle into the archive) is PollRaceSeries. OddsAcquisition (odds_timing.h) strings them
// together with the snapshots.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_link.h"
#include "acquire/odds_capture.h"

namespace torvane {

// JVRTOpen cycles the automatic acquisition makes in one clock minute, snapshots and series polls
// together; series polls use only what the snapshots left.
inline constexpr int kAutomaticCyclesPerMinute = 12;

// Minutes between two series polls of a race `minutes_to_post` minutes before its post (0: the
// post minute).
int SeriesPollInterval(int minutes_to_post);

// A race of the loaded day as series capture sees it (minutes after midnight).
struct SeriesRace {
  int slot = -1;
  int post = -1;          // -1: no post time (never polled)
  int last_poll = -1;     // the last poll or snapshot of the race; -1: none yet (not on sale
                          // for series capture: its first snapshot has not been taken)
};

// The slots due for a series poll at minute `now`, most urgent first, at most `budget` of them;
// none while `snapshots_due` (a planned snapshot waits to be fetched). A race is due when it has a
// last poll, its post minute has not passed and its interval has passed since that poll.
std::vector<int> SeriesPollsDue(std::span<const SeriesRace> races, int now, int budget,
                                bool snapshots_due = false);

// The JVRTOpen cycles spent in the current clock minute.
class CycleBudget {
 public:
  explicit CycleBudget(int per_minute = kAutomaticCyclesPerMinute) : per_minute_(per_minute) {}
  // Cycles made at `minute`.
  void Spend(int minute, int cycles = 1);
  // Cycles left at `minute` (a new minute starts with the whole budget).
  int Left(int minute) const;

 private:
  int per_minute_;
  int minute_ = -1;
  int spent_ = 0;
};

// What one series poll did.
struct SeriesPollOutcome {
  int open_result = 0;   // JVRTOpen's result
  int read_result = 0;   // 0, or the JVRead error that stopped reading
  int close_result = 0;  // JVClose's result
  int records = 0;       // odds records read
  int added = 0;         // announcements new to the archive
  std::string archive_error;  // CP932: the capture's failure to report (once-only rule); empty
  bool link_failed() const {
    return open_result != jv::kOk || read_result != jv::kReadEnd || close_result != jv::kOk;
  }
};

// Reads every record of an open JVRTOpen cycle into the batch (the odds records among them): the
// last JVRead result, kReadEnd or the error that stopped reading. The close is the caller's.
int ReadOddsCycle(JvLink& link, CaptureBatch& batch);

// One series poll: JVRTOpen "0B30" with the race key, every odds record read to the end, JVClose;
// the records committed to the archive as one batch with source SeriesCapture. Nothing else is
// written.
SeriesPollOutcome PollRaceSeries(JvLink& link, std::string_view race_key, OddsCapture& capture);

}  // namespace torvane
