// Assembly of a generated day into its day files, and writing them into a data folder.
#include "day_generator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "day_records.h"
#include "market.h"
#include "race_card.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "results.h"
#include "rng.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

using namespace daygen;

// Three venues of 12 races make the 36 RA lines a padded day file holds.
constexpr int kDayRaces = 36;
constexpr int kVenueRaces = 12;
// Each venue's SE file holds one block of kMaxHorses lines for every race number, whether that
// race runs or not.
constexpr int kSeLinesPerVenue = kVenueRaces * kMaxHorses;

bool ValidDate(int y, int m, int d) {
  using namespace std::chrono;
  // year_month_day::ok rejects impossible days such as February 30. A negative month or day
  // becomes a huge unsigned value and fails too.
  return y >= 1986 && y <= 2099 &&
         year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}
             .ok();
}

// NaN compares false both ways, so it is rejected along with values outside 0..1.
bool ValidRate(double rate) { return rate >= 0.0 && rate <= 1.0; }  // false for NaN

// Repairs options instead of refusing them: a bad date becomes 2026-06-07 and invalid rates become
// 0. CheckDayGenOptions reports the same problems as messages.
DayGenOptions Clamped(DayGenOptions o) {
  if (!ValidDate(o.year, o.month, o.day)) {
    o.year = 2026;
    o.month = 6;
    o.day = 7;
  }
  o.venues = std::clamp(o.venues, 1, 3);
  std::set<std::string> codes;
  for (const std::string& code : o.track_codes) {
    const long long n = ReadInt(code);
    // Keeps only two-character codes from 01 to 10. Duplicates collapse in the set.
    if (code.size() == 2 && n >= 1 && n <= 10) codes.insert(code);
  }
  // Any dropped or duplicate code, or a count different from the clamped venue count, clears the
  // whole list. For example, two venues with {"05", "05"} give one code, so the list is cleared.
  if (static_cast<int>(codes.size()) != o.venues || o.track_codes.size() != codes.size()) {
    o.track_codes.clear();
  }
  o.races_per_venue = std::clamp(o.races_per_venue, 1, kVenueRaces);
  o.max_runners = std::clamp(o.max_runners, 2, kMaxHorses);
  // The minimum is clamped after the maximum, so 2 <= min <= max always holds afterwards.
  o.min_runners = std::clamp(o.min_runners, 2, o.max_runners);
  for (double* rate :
       {&o.scratch_rate, &o.missing_first_rate, &o.missing_second_rate, &o.finished_rate,
        &o.tie_rate, &o.dead_heat_rate, &o.huge_trio_rate, &o.early_card_rate}) {
    *rate = ValidRate(*rate) ? *rate : 0.0;
  }
  return o;
}

std::string DayPartUtf8(int year, int month, int day) {
  return Format("%04d年%02d月%02d日", year, month, day);
}

// first and second hold one line per odds kind 1..5. They stay empty when the snapshot is missing,
// and GenerateDay tests first[0] and second[0] for that.
struct RaceOutput {
  std::string ra;
  std::vector<std::string> se;  // by horse number - 1
  std::string hr;               // empty when the race has no result
  std::array<std::string, 5> first, second;
};

RaceOutput BuildRace(const Day& day, const Race& race) {
  RaceOutput out;
  // The market generator is seeded from the race's own stream. A race's odds therefore do not
  // depend on the other races or their order.
  Rng market(MixSeed({race.stream, static_cast<uint64_t>(Stream::kMarket)}));
  const auto strengths = StageStrengths(race, market);
  const Book first = MakeBook(race, strengths[0], 1, market);
  const Book second = MakeBook(race, strengths[1], 2, market);
  const Book close = MakeBook(race, strengths[2], 3, market);
  // Calls on `market` run in a fixed order: strengths, three books, volume, ties, huge trio.
  // Reordering them changes every later draw. The volume ranges from 30000 to 300000, and graded
  // races get 2.5 times that.
  const double volume = (race.grade == ' ' ? 1.0 : 2.5) * (30000.0 + 270000.0 * market.Uniform());
  Quotes first_quotes = QuoteBook(first, race.huge_trio);
  Quotes second_quotes = QuoteBook(second, race.huge_trio);
  const Quotes close_quotes = QuoteBook(close, true);
  if (race.force_tie) {
    ForceTies(first_quotes, first, market);
    ForceTies(second_quotes, second, market);
  }
  if (race.huge_trio) {
    ForceHugeTrio(first_quotes, first, market);
    ForceHugeTrio(second_quotes, second, market);
  }

  out.ra = RaLine(day, race);
  if (race.has_first) {
    // The first snapshot carries 15% of the volume and the second 80%.
    out.first = OddsLines(day, race, first, first_quotes, race.first_minutes, volume * 0.15);
  }
  if (race.has_second) {
    out.second = OddsLines(day, race, second, second_quotes, race.second_minutes, volume * 0.8);
  }
  Finish finish;
  if (race.finished) {
    // Results use a separate stream, so finishing a race never shifts the market draws above.
    Rng result(MixSeed({race.stream, static_cast<uint64_t>(Stream::kResult)}));
    finish = RunRace(race, close, race.dead_heat, result);
    out.hr = HrLine(day, race, close, PayOut(race, close, close_quotes, finish));
  }
  for (const Horse& horse : race.horses) {
    // Unfinished races get SE lines without a finish or close quotes.
    out.se.push_back(race.finished ? SeLine(day, race, horse, &finish, &close_quotes)
                                   : SeLine(day, race, horse, nullptr, nullptr));
  }
  return out;
}

}  // namespace

// Returns an empty string when the options are valid; otherwise it returns the message for the
// first failing check. An empty track-code list is allowed.
std::string CheckDayGenOptions(const DayGenOptions& o) {
  if (!ValidDate(o.year, o.month, o.day)) {
    return Format("not a date between 1986 and 2099: %04d-%02d-%02d", o.year, o.month, o.day);
  }
  if (o.venues < 1 || o.venues > 3) return Format("venues must be 1 to 3, not %d", o.venues);
  if (!o.track_codes.empty()) {
    if (static_cast<int>(o.track_codes.size()) != o.venues) {
      return Format("%d track codes given for %d venues", static_cast<int>(o.track_codes.size()),
                    o.venues);
    }
    std::set<std::string> seen;
    for (const std::string& code : o.track_codes) {
      const long long n = ReadInt(code);
      if (code.size() != 2 || n < 1 || n > 10) {
        return "track code \"" + code + "\" is not a JRA track 01..10";
      }
      if (!seen.insert(code).second) return "track code " + code + " given twice";
    }
  }
  if (o.races_per_venue < 1 || o.races_per_venue > kVenueRaces) {
    return Format("races per venue must be 1 to 12, not %d", o.races_per_venue);
  }
  if (o.min_runners < 2 || o.max_runners > kMaxHorses || o.min_runners > o.max_runners) {
    return Format("runners must satisfy 2 <= min (%d) <= max (%d) <= 18", o.min_runners,
                  o.max_runners);
  }
  const std::pair<const char*, double> rates[] = {{"scratch", o.scratch_rate},
                                                  {"missing-first", o.missing_first_rate},
                                                  {"missing-second", o.missing_second_rate},
                                                  {"finished", o.finished_rate},
                                                  {"tie", o.tie_rate},
                                                  {"dead-heat", o.dead_heat_rate},
                                                  {"huge-trio", o.huge_trio_rate},
                                                  {"early-card", o.early_card_rate}};
  for (const auto& [name, rate] : rates) {
    if (!ValidRate(rate)) return Format("%s rate must be between 0 and 1", name);
  }
  return {};
}

std::vector<GeneratedFile> GenerateDay(const DayGenOptions& options) {
  const DayGenOptions o = Clamped(options);
  const Day day = PlanDay(o);
  std::vector<RaceOutput> races;
  races.reserve(day.races.size());
  for (const Race& race : day.races) races.push_back(BuildRace(day, race));

  // RA file: the races sorted by text (they sort by race key), optionally padded to 36 lines.
  std::vector<size_t> slot_race(races.size());
  for (size_t i = 0; i < races.size(); ++i) slot_race[i] = i;
  std::sort(slot_race.begin(), slot_race.end(),
            [&](size_t a, size_t b) { return races[a].ra < races[b].ra; });
  std::vector<std::string> ra_lines;
  for (size_t i : slot_race) ra_lines.push_back(races[i].ra);
  // Pads with blank lines of RA width before or after the races. For example, 24 races get 12
  // blank lines.
  if (o.pad_ra_to_36 && ra_lines.size() < kDayRaces) {
    const std::vector<std::string> blanks(kDayRaces - ra_lines.size(), std::string(kWidthRA, ' '));
    ra_lines.insert(o.pad_ra_first ? ra_lines.begin() : ra_lines.end(), blanks.begin(),
                    blanks.end());
  }

  const std::string day_part = DayPartUtf8(day.year, day.month, day.day);
  std::vector<GeneratedFile> files;
  files.push_back({day_part + ".jvRA", JoinLinesCrLf(ra_lines)});

  // One SE file per venue: line (race - 1) * 18 + (horse - 1).
  std::vector<std::string> tracks;
  for (const Race& race : day.races) {
    if (std::find(tracks.begin(), tracks.end(), race.track_code) == tracks.end()) {
      tracks.push_back(race.track_code);
    }
  }
  for (const std::string& track : tracks) {
    std::vector<std::string> lines(kSeLinesPerVenue, std::string(kWidthSE, ' '));
    for (size_t i = 0; i < day.races.size(); ++i) {
      const Race& race = day.races[i];
      if (race.track_code != track) continue;
      for (size_t h = 0; h < races[i].se.size(); ++h) {
        // Horse h of race n goes on line (n - 1) * kMaxHorses + h - 1. Lines of absent races and
        // horses stay blank.
        lines[static_cast<size_t>(race.race_number - 1) * kMaxHorses + h] = races[i].se[h];
      }
    }
    files.push_back(
        {day_part + Cp932ToUtf8Lossy(TrackName2(track)) + ".jvSEr", JoinLinesCrLf(lines)});
  }

  // HR file: only when some race has its payoffs, as the download creates it.
  std::vector<std::string> hr_lines;
  for (const RaceOutput& race : races) {
    if (!race.hr.empty()) hr_lines.push_back(race.hr);
  }
  // Sorted by text, like the RA lines.
  std::sort(hr_lines.begin(), hr_lines.end());
  if (!hr_lines.empty()) files.push_back({day_part + ".jvHR", JoinLinesCrLf(hr_lines)});

  // Odds files: two lines per RA line; slot s (the s-th race line) owns lines 2s and 2s + 1.
  for (int kind = 1; kind <= 5; ++kind) {
    // Every odds kind gets two lines per RA line, blank at its own width. Missing snapshots and
    // padding stay blank.
    std::vector<std::string> lines(ra_lines.size() * 2,
                                   std::string(static_cast<size_t>(kWidthO[kind]), ' '));
    for (size_t slot = 0; slot < slot_race.size(); ++slot) {
      const RaceOutput& race = races[slot_race[slot]];
      if (!race.first[0].empty()) lines[2 * slot] = race.first[static_cast<size_t>(kind - 1)];
      if (!race.second[0].empty()) lines[2 * slot + 1] = race.second[static_cast<size_t>(kind - 1)];
    }
    files.push_back({day_part + Format(".jvO%d", kind), JoinLinesCrLf(lines)});
  }
  return files;
}

// Creates the folder if needed, then writes each file atomically. It stops at the first failure,
// and files already written stay. `error` may be null.
bool WriteDay(const std::vector<GeneratedFile>& files, const std::filesystem::path& data_dir,
              std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    if (error) *error = "cannot create " + Utf8Path(data_dir) + ": " + ec.message();
    return false;
  }
  for (const GeneratedFile& file : files) {
    if (!WriteFileAtomic(data_dir / PathFromUtf8(file.name_utf8), file.bytes, error)) return false;
  }
  return true;
}

}  // namespace torvane
