/*
 * Decides which races get a series odds poll in a given minute, and runs one poll. SeriesPollsDue
 * filters races by SeriesPollInterval and caps them at a budget, which callers can take from
 * CycleBudget::Left after recording cycles with Spend. PollRaceSeries makes one JVRTOpen cycle and
 * commits what it read as one OddsCapture batch.
 */
#include "acquire/series_capture.h"

#include <algorithm>

#include "acquire/odds_fetch.h"

namespace torvane {

int SeriesPollInterval(int minutes_to_post) {
  if (minutes_to_post > 60) return 10;
  if (minutes_to_post > 30) return 5;
  if (minutes_to_post > 10) return 2;
  return 1;
}

std::vector<int> SeriesPollsDue(std::span<const SeriesRace> races, int now, int budget,
                                bool snapshots_due) {
  if (snapshots_due || budget <= 0) return {};
  std::vector<SeriesRace> due;
  for (const SeriesRace& race : races) {
    // The post minute itself is still polled. For example, with post 600, now 560 and last poll
    // 555, the race is 40 minutes out, its interval is 5, and it is due.
    if (race.slot < 0 || race.post < 0 || race.last_poll < 0 || now > race.post) continue;
    if (now - race.last_poll < SeriesPollInterval(race.post - now)) continue;
    due.push_back(race);
  }
  std::stable_sort(due.begin(), due.end(), [](const SeriesRace& a, const SeriesRace& b) {
    if (a.post != b.post) return a.post < b.post;  // closest to post
    return a.last_poll < b.last_poll;              // longest since the last poll
  });
  std::vector<int> slots;
  for (const SeriesRace& race : due) {
    if (static_cast<int>(slots.size()) >= budget) break;
    slots.push_back(race.slot);
  }
  return slots;
}

void CycleBudget::Spend(int minute, int cycles) {
  // The first Spend of a new minute discards the count from the previous minute.
  if (minute != minute_) {
    minute_ = minute;
    spent_ = 0;
  }
  spent_ += cycles;
}

int CycleBudget::Left(int minute) const {
  if (minute != minute_) return per_minute_;
  return std::max(0, per_minute_ - spent_);
}

int ReadOddsCycle(JvLink& link, CaptureBatch& batch) {
  return ReadToEnd(link, [&batch](std::string_view buffer) { batch.AddDelivered(buffer); });
}

SeriesPollOutcome PollRaceSeries(JvLink& link, std::string_view race_key, OddsCapture& capture) {
  SeriesPollOutcome outcome;
  CaptureBatch batch;
  outcome.open_result = link.JVRTOpen(kOddsSpec, race_key);
  if (outcome.open_result == jv::kOk) {
    try {
      outcome.read_result = ReadOddsCycle(link, batch);
    } catch (...) {
      // The cycle is closed before the exception propagates, so the link is not left open.
      link.JVClose();
      throw;
    }
  }
  outcome.close_result = link.JVClose();
  outcome.records = static_cast<int>(batch.size());
  // The archive is written only when records were read.
  if (batch.size() > 0) {
    outcome.archive_error = capture.Commit(batch, ArchiveSource::SeriesCapture);
    outcome.added = capture.last_added();
  }
  return outcome;
}

}  // namespace torvane
