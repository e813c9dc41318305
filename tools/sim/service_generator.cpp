// Assembly of the simulated service: daygen's day plan per meeting day, the market of each race,
// and the stored, real-time and video files they make.
#include "service_generator.h"

#include "day_generator.h"
#include "day_records.h"
#include "race_card.h"
#include "race_market.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "rng.h"
#include "shell/atomic_file.h"

namespace torvane::sim {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr uint64_t kVideoStream = 0x564944454Full;  // "VIDEO"

}  // namespace

// Seeds the stream of video draws below, so they differ from other draws made from the same seed
// and date.
daygen::Day PlanMeetingDay(const MeetingDay& meeting, uint64_t seed) {
  const year_month_day ymd{meeting.date};
  DayGenOptions o;
  o.seed = seed;
  o.year = static_cast<int>(ymd.year());
  o.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  o.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  o.venues = static_cast<int>(meeting.venues.size());
  for (const Venue& venue : meeting.venues) o.track_codes.push_back(venue.track_code);
  o.races_per_venue = 12;
  o.scratch_rate = 0.02;
  // No horse is missing from the first or second stage, and every race is finished.
  o.missing_first_rate = 0.0;
  o.missing_second_rate = 0.0;
  o.finished_rate = 1.0;
  o.dead_heat_rate = 0.03;
  daygen::Day day = daygen::PlanDay(o);
  // daygen knows only track codes, so each race takes its meeting and day number from the calendar
  // venue with the same track code; a race with no matching venue keeps what daygen gave it.
  for (daygen::Race& race : day.races) {
    for (const Venue& venue : meeting.venues) {
      if (venue.track_code != race.track_code) continue;
      race.meeting = venue.meeting;
      race.day_number = venue.day_number;
    }
  }
  return day;
}

std::string RaceKey(const MeetingDay& meeting, const daygen::Race& race) {
  // The yyyymmdd date, then the track code, then meeting, day and race as two digits each: date
  // 20240107, track "06", meeting 1, day 2, race 11 give "2024010706010211".
  return Format("%s%s%02d%02d%02d", DateText(meeting.date).c_str(), race.track_code.c_str(),
                race.meeting, race.day_number, race.race_number);
}

RaceMarket SimulateMeetingRace(const MeetingDay& meeting, const daygen::Day& plan,
                               const daygen::Race& race, Cadence cadence,
                               std::span<const Minutes> in_force_at) {
  // Only race 11 of a Sunday meeting opens sales at 18:00 the day before.
  return SimulateRace(plan, race, meeting.sunday && race.race_number == 11, cadence, in_force_at);
}

std::vector<std::string> CardRecords(const daygen::Day& plan, const daygen::Race& race,
                                     char category, const std::string& created) {
  std::vector<std::string> records;
  // The RA comes first, then one SE per registered horse, scratched ones included; the two null
  // arguments give SE lines with no results.
  records.push_back(WithHead(daygen::RaLine(plan, race), category, created));
  for (const daygen::Horse& horse : race.horses) {
    records.push_back(
        WithHead(daygen::SeLine(plan, race, horse, nullptr, nullptr), category, created));
  }
  return records;
}

std::vector<std::string> RealtimeResultRecords(const RaceMarket& market, const std::string& date) {
  std::vector<std::string> records;
  records.push_back(WithHead(market.ra, '7', date));
  for (const std::string& se : market.se) records.push_back(WithHead(se, '7', date));
  // The real-time HR is category 1, while the stored results file at 181 uses category 2.
  records.push_back(WithHead(market.hr, '1', date));
  return records;
}

std::string CheckSimOptions(const SimOptions& o) {
  const year_month_day from{o.from}, to{o.to};
  if (!from.ok() || !to.ok() || from.year() < year{1986} || to.year() > year{2099}) {
    return "dates must lie between 1986 and 2099";
  }
  if (o.from > o.to) return "--from is after --to";
  // The difference counts the days between the two dates, so up to 366 days inclusive pass:
  // 2024-01-01 to 2024-12-31 is 365 and passes, 2024-01-01 to 2025-01-01 is 366 and is rejected.
  if ((o.to - o.from).count() >= 366) return "at most 366 days at once";
  return {};
}

DayService GenerateMeetingDay(const MeetingDay& meeting, uint64_t seed, Cadence cadence) {
  const daygen::Day day = PlanMeetingDay(meeting, seed);
  const std::string date = DateText(meeting.date);
  // Three days before a Sunday meeting and two before any other, so a Sunday and the Saturday
  // before it share one early-card date.
  const sys_days thursday = meeting.date - days{meeting.sunday ? 3 : 2};
  const Minutes early_at = MinutesAt(thursday, 17, 0);
  const Minutes final_at = MinutesAt(meeting.date - days{1}, 17, 0);
  const Minutes results_at = MinutesAt(meeting.date + days{1}, 9, 0);
  const std::string early_created = DateText(thursday);
  const std::string final_created = DateText(meeting.date - days{1});
  const std::string results_created = DateText(meeting.date + days{1});

  DayService out;
  std::vector<std::string> early, final_card, results;
  // The seed, stream label and day count together give each meeting day its own fixed run of video
  // draws.
  daygen::Rng video(daygen::MixSeed(
      {seed, kVideoStream, static_cast<uint64_t>(meeting.date.time_since_epoch().count())}));
  for (const daygen::Race& race : day.races) {
    const std::string key = RaceKey(meeting, race);
    // No `in_force_at` is passed, so every announcement's five odds lines are filled.
    const RaceMarket market = SimulateMeetingRace(meeting, day, race, cadence);

    // Cards before the day: every registered horse, no results.
    for (std::string& record : CardRecords(day, race, '1', early_created))
      early.push_back(std::move(record));
    for (std::string& record : CardRecords(day, race, '2', final_created))
      final_card.push_back(std::move(record));

    results.push_back(WithHead(market.ra, '7', results_created));
    for (const std::string& se : market.se) results.push_back(WithHead(se, '7', results_created));
    results.push_back(WithHead(market.hr, '2', results_created));
    out.files.push_back({"realtime/results/" + key + ".txt",
                         JoinLinesCrLf(RealtimeResultRecords(market, date))});

    std::vector<std::string> odds;
    // The odds file holds the five lines of each announcement, with the announcements in time
    // order.
    for (const auto& announcement : market.odds) {
      odds.insert(odds.end(), announcement.begin(), announcement.end());
    }
    out.files.push_back({"realtime/odds/" + key + ".txt", JoinLinesCrLf(odds)});
    // The companion viewer's time series: per race and kind, every announcement in order.
    for (int k = 0; k < 5; ++k) {
      std::vector<std::string> series;
      for (const auto& announcement : market.odds) series.push_back(announcement[k]);
      // companion/<yyyymmdd>/<remaining eight characters of the key>.jvO1 through .jvO5.
      out.files.push_back({"companion/" + key.substr(0, 8) + "/" + key.substr(8, 8) + ".jvO" +
                               std::to_string(k + 1),
                           JoinLinesCrLf(series)});
    }

    out.schedule_lines.push_back(key + "  " + ScheduleTimeText(market.sales_start) + "  " +
                                 ClockText(market.post) + "  " + ClockText(market.results_out));
    // The draw comes before the race-number test, so whether it happened never depends on the race
    // number, and each race keeps the same place in the sequence.
    const bool has_video = video.Chance(0.3);  // drawn for every race
    if (race.race_number == 11 || has_video) {
      // Characters 10 to 13, the meeting and day digits, are left out.
      out.video_keys.push_back(key.substr(0, 10) + key.substr(14, 2));  // date, track, race
    }
  }
  // Stored files are named by the stamp of their release time, so the early card, final card and
  // results sort in release order.
  out.files.push_back(
      {"stored/" + StampText(early_at) + "_CARD1_" + date + ".jvd", JoinLinesCrLf(early)});
  out.files.push_back(
      {"stored/" + StampText(final_at) + "_CARD2_" + date + ".jvd", JoinLinesCrLf(final_card)});
  out.files.push_back(
      {"stored/" + StampText(results_at) + "_RESULT_" + date + ".jvd", JoinLinesCrLf(results)});
  return out;
}

bool GenerateService(const SimOptions& options, const fs::path& folder, std::string* error,
                     int* files_written) {
  // The counter is reset first, so after a failure it holds the number of files written before
  // that failure.
  if (files_written) *files_written = 0;
  if (const std::string problem = CheckSimOptions(options); !problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  // The fixed subfolders are created before anything else, so they exist even when the range holds
  // no meeting day.
  for (const char* sub : {"stored", "realtime/odds", "realtime/results", "video", "companion"}) {
    std::error_code ec;
    fs::create_directories(folder / sub, ec);
    if (ec) {
      if (error) *error = "cannot create " + Utf8Path(folder / sub) + ": " + ec.message();
      return false;
    }
  }
  std::vector<std::string> schedule = {
      "# race key        sales start   post  results out"};
  std::vector<std::string> videos;
  for (const MeetingDay& meeting : MeetingDays(options.from, options.to, options.seed)) {
    const DayService day = GenerateMeetingDay(meeting, options.seed, options.cadence);
    for (const ServiceFile& file : day.files) {
      // The filter comes after each day is fully generated, so `stored_only` saves writing but no
      // generation.
      if (options.stored_only && !file.path.starts_with("stored/")) continue;
      std::error_code ec;
      // Companion files sit in a per-date subfolder, so each file's parent is created before it is
      // written.
      fs::create_directories((folder / file.path).parent_path(), ec);
      if (ec) {
        if (error) *error = "cannot create " + Utf8Path((folder / file.path).parent_path()) + ": " +
                            ec.message();
        return false;
      }
      // WriteFileAtomic fills `error`; files already written stay in place.
      if (!WriteFileAtomic(folder / file.path, file.bytes, error)) return false;
      if (files_written) ++*files_written;
    }
    schedule.insert(schedule.end(), day.schedule_lines.begin(), day.schedule_lines.end());
    videos.insert(videos.end(), day.video_keys.begin(), day.video_keys.end());
  }
  // The schedule and video list are written only after every day's files succeed, and they cover
  // every day in the range.
  if (!WriteLines(folder / "realtime" / "schedule.txt", schedule, error)) return false;
  if (!WriteLines(folder / "video" / "races.txt", videos, error)) return false;
  // The two lists count as two files.
  if (files_written) *files_written += 2;
  return true;
}

}  // namespace torvane::sim
