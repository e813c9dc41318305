// Meeting days into day files: the race day's deliveries replayed through the record store.
#include "day_files_writer.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

#include "acquire/day_file_store.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "service_generator.h"

namespace torvane::sim {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// "yyyy年mm月dd日" (CP932) of a date.
std::string DayEntryOf(sys_days date) { return DayPartFromRaceKey(DateText(date)).value_or(""); }

// Minutes after midnight of "hhmm"; -1 when it is not one.
int MinuteOf(std::string_view hhmm) {
  if (hhmm.size() != 4 || !std::all_of(hhmm.begin(), hhmm.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return -1;
  return static_cast<int>(ReadInt(hhmm.substr(0, 2)) * 60 + ReadInt(hhmm.substr(2, 2)));
}

// A snapshot fetch of the automatic acquisition: the planned minute after midnight, 1 or 2.
struct Fetch {
  int minute;
  int snapshot;
};

// The race's fetches in the order the acquisition makes them (by planned minute, the first
// snapshot first when both fall in one minute), without those planned at or after post, which it
// leaves out as missed.
std::vector<Fetch> FetchesOf(const daygen::Race& race, const AcquisitionTimes& times) {
  const int post = race.post_minutes;
  const int first = times.first_hhmm / 100 * 60 + times.first_hhmm % 100;
  const int second =
      MinuteOf(SecondAcquisitionTime(Format("%02d%02d", post / 60, post % 60), times));
  std::vector<Fetch> fetches;
  for (const Fetch fetch : {Fetch{first, 1}, Fetch{second, 2}}) {
    if (fetch.minute >= 0 && fetch.minute < post) fetches.push_back(fetch);
  }
  std::stable_sort(fetches.begin(), fetches.end(),
                   [](const Fetch& a, const Fetch& b) { return a.minute < b.minute; });
  return fetches;
}

// The day-file extensions, to tell the files of a day entry from anything else in the folder.
bool IsDayFileName(std::string_view name) {
  if (name.ends_with(kExtRA) || name.ends_with(kExtHR) || name.ends_with(kExtSE)) return true;
  for (int k = 1; k <= 5; ++k) {
    if (name.ends_with(kExtOdds[k])) return true;
  }
  return false;
}

// The day files in the folder by day entry (UTF-8; the first kDayEntryBytes CP932 bytes of the
// name).
std::map<std::string, std::vector<fs::path>> DayFilesByEntry(const fs::path& data_dir,
                                                             std::string* error) {
  std::map<std::string, std::vector<fs::path>> out;
  std::error_code ec;
  if (!fs::exists(data_dir, ec)) return out;
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8Path(it->path().filename());
    if (!IsDayFileName(name)) continue;
    const std::string cp932 = Utf8ToCp932Lossy(name);
    if (cp932.size() < kDayEntryBytes) continue;
    out[Cp932ToUtf8Lossy(cp932.substr(0, kDayEntryBytes))].push_back(it->path());
  }
  if (ec && error) *error = "cannot list " + Utf8Path(data_dir) + ": " + ec.message();
  return out;
}

}  // namespace

std::string CheckDayFilesOptions(const DayFilesOptions& o) {
  const year_month_day from{o.from}, to{o.to};
  if (!from.ok() || !to.ok() || from.year() < year{1986} || to.year() > year{2099}) {
    return "日付は 1986-01-01 から 2099-12-31 までです。";
  }
  if (o.from > o.to) return "--from の日付が --to より後です。";
  const int hour = o.times.first_hhmm / 100, minute = o.times.first_hhmm % 100;
  if (hour < 9 || hour > 10 || minute > 59 || o.times.first_hhmm < 0) {
    return "--first は 09:00 から 10:59 までの時刻です（データ時刻設定の1回目と同じ範囲）。";
  }
  if (o.times.second_minutes < 1 || o.times.second_minutes > 60) {
    return "--second-before は 1 から 60 までの分数です（データ時刻設定の2回目と同じ範囲）。";
  }
  return {};
}

bool WriteMeetingDayFiles(const MeetingDay& meeting, uint64_t seed, const AcquisitionTimes& times,
                          const fs::path& data_dir, DayFilesOutcome& outcome,
                          std::string* error) {
  const daygen::Day plan = PlanMeetingDay(meeting, seed);
  const std::string date = DateText(meeting.date);
  const std::string day_entry = DayEntryOf(meeting.date);
  const Minutes midnight = MinutesAt(meeting.date, 0, 0);
  DayFileStore store(data_dir);

  // The evening before: the final cards by the stored-data download. (Its 36-line filling of the
  // card file is for a run that had nothing to download; the evening's run downloads the cards.)
  const std::string card_created = DateText(meeting.date - days{1});
  const int start_date = static_cast<int>(ReadInt(date));
  std::vector<std::string> slot_race_cards;  // the RA lines in file order, as the load's slots
  for (const daygen::Race& race : plan.races) {
    const std::vector<std::string> records = CardRecords(plan, race, '2', card_created);
    for (const std::string& record : records) store.StoreDownloaded(record, start_date);
    slot_race_cards.push_back(records.front());
  }
  std::sort(slot_race_cards.begin(), slot_race_cards.end());

  // The race day: the load's placeholder odds files, each race's snapshots at their planned
  // minutes, its results after it.
  store.CreateMissingOddsFiles(day_entry);
  for (const daygen::Race& race : plan.races) {
    const std::vector<Fetch> fetches = FetchesOf(race, times);
    std::vector<Minutes> at;
    for (const Fetch& fetch : fetches) at.push_back(midnight + fetch.minute);
    const RaceMarket market = SimulateMeetingRace(meeting, plan, race, Cadence::kSparse, at);
    for (const Minutes t : at) {
      const int k = AnnouncementAt(market, t);
      if (t < market.sales_start || k < 0) continue;  // the service has no odds yet
      for (const std::string& record : market.odds[static_cast<size_t>(k)])
        store.StoreOdds(record, slot_race_cards);
    }
    for (const std::string& record : RealtimeResultRecords(market, date))
      store.StoreResult(record);
    ++outcome.races;
  }

  const std::uintmax_t before = store.bytes_written();
  const bool flushed = store.Flush();
  outcome.bytes += store.bytes_written() - before;
  if (!flushed || !store.errors().empty()) {
    if (error) *error = store.errors().empty() ? "cannot write " + Utf8Path(data_dir)
                                               : store.errors().front();
    return false;
  }
  ++outcome.days;
  return true;
}

bool WriteDayFiles(const DayFilesOptions& options, const fs::path& data_dir,
                   DayFilesOutcome& outcome, std::string* error) {
  outcome = {};
  if (const std::string problem = CheckDayFilesOptions(options); !problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  const std::vector<MeetingDay> meetings = MeetingDays(options.from, options.to, options.seed);

  // Days already in the folder: refused, or their files removed when asked to overwrite.
  std::string list_error;
  const std::map<std::string, std::vector<fs::path>> present =
      DayFilesByEntry(data_dir, &list_error);
  if (!list_error.empty()) {
    if (error) *error = list_error;
    return false;
  }
  std::vector<const std::vector<fs::path>*> to_remove;
  for (const MeetingDay& meeting : meetings) {
    const auto found = present.find(Cp932ToUtf8Lossy(DayEntryOf(meeting.date)));
    if (found == present.end()) continue;
    outcome.existing.push_back(found->first);
    to_remove.push_back(&found->second);
  }
  if (!outcome.existing.empty() && !options.overwrite) {
    if (error) {
      *error = outcome.existing.front() +
               (outcome.existing.size() > 1
                    ? Format("ほか %zu 日", outcome.existing.size() - 1)
                    : std::string()) +
               "のデイファイルが " + Utf8Path(data_dir) +
               " に既にあります。書き直すときは --overwrite を付けてください。";
    }
    return false;
  }
  for (const std::vector<fs::path>* files : to_remove) {
    for (const fs::path& path : *files) {
      std::error_code ec;
      if (!fs::remove(path, ec) && ec) {
        if (error) *error = "cannot remove " + Utf8Path(path) + ": " + ec.message();
        return false;
      }
    }
  }
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + Utf8Path(data_dir) + ": " + ec.message();
    return false;
  }

  // One day at a time per worker, each day's outcome apart, added up in day order. A day's
  // flush waits for the disk (every file synced) about as long as its making takes on a core, so
  // there are two workers per core: one makes a day while another's files are synced.
  std::vector<DayFilesOutcome> written(meetings.size());
  std::vector<std::string> errors(meetings.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t d = next++; d < meetings.size(); d = next++) {
      WriteMeetingDayFiles(meetings[d], options.seed, options.times, data_dir, written[d],
                           &errors[d]);
    }
  };
  const size_t workers = std::min<size_t>(
      meetings.size(), 2 * std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  for (size_t d = 0; d < meetings.size(); ++d) {
    if (!errors[d].empty()) {
      if (error) *error = errors[d];
      return false;
    }
    outcome.days += written[d].days;
    outcome.races += written[d].races;
    outcome.bytes += written[d].bytes;
  }
  return true;
}

}  // namespace torvane::sim
