// Tests of the market simulator: the same seed gives the same folder, the emulated JV-Link
// accepts everything it writes and publishes it at the right times (cards after their stamps,
// odds as announced, results after their time), the odds of each race hang together across
// announcements and with its result, and the two cadences announce as they say (the sparse one
// exactly as before).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "acquire/emulated_jv_link.h"
#include "acquire/service_folder.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/records.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/clock.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The weekend of Saturday 6 and Sunday 7 June 2026, from the Monday before to the Monday after.
constexpr sys_days kSaturday{year{2026} / June / 6};
const sim::SimOptions kWeekend{sys_days{year{2026} / June / 1}, sys_days{year{2026} / June / 8}, 7};

struct ScheduleEntry {
  std::string key, sales_start, post, results_out;
};

class SimServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    std::string error;
    ASSERT_TRUE(sim::GenerateService(kWeekend, Folder(), &error)) << error;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path Folder() { return dir_->path() / "service"; }

  static std::vector<ScheduleEntry> Schedule() {
    std::vector<ScheduleEntry> out;
    const std::vector<std::string> lines = *ReadLines(Folder() / "realtime" / "schedule.txt");
    for (const std::string& line : lines) {
      if (line.starts_with("#")) continue;
      char key[17], sales[13], post[5], results[5];
      EXPECT_EQ(std::sscanf(line.c_str(), "%16s %12s %4s %4s", key, sales, post, results), 4);
      out.push_back({key, sales, post, results});
    }
    return out;
  }

  static std::vector<std::string> OddsLinesOf(const std::string& key) {
    return *ReadLines(Folder() / "realtime" / "odds" / (key + ".txt"));
  }

  // The emulator over the folder at a Japan time, initialised.
  std::unique_ptr<EmulatedJvLink> LinkAt(const JapanTime& now) {
    clock_.Set(now);
    auto link = std::make_unique<EmulatedJvLink>(Folder(), clock_);
    EXPECT_EQ(link->JVInit(jv::kSoftwareId), 0);
    return link;
  }

  // Every record of the open cycle with the file it came from; stops at an error.
  static std::vector<std::pair<std::string, std::string>> ReadAll(EmulatedJvLink& link) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string buffer, file_name;
    int size = jv::kReadBufferSize;
    for (int i = 0; i < 100000; ++i) {
      const int r = link.JVRead(buffer, size, file_name);
      if (r == 0) break;
      if (r > 0) {
        out.emplace_back(file_name, buffer.substr(0, buffer.size() - 2));
      } else if (r != -1 && r != -3) {
        ADD_FAILURE() << "JVRead returned " << r;
        break;
      }
    }
    link.JVClose();
    return out;
  }

  static JapanTime At(sys_days date, int hour, int minute) {
    const year_month_day d{date};
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day())), hour, minute, 0};
  }
  static JapanTime AtText(const std::string& yyyymmddhhnn) {
    return {static_cast<int>(ReadInt(yyyymmddhhnn.substr(0, 4))),
            static_cast<int>(ReadInt(yyyymmddhhnn.substr(4, 2))),
            static_cast<int>(ReadInt(yyyymmddhhnn.substr(6, 2))),
            static_cast<int>(ReadInt(yyyymmddhhnn.substr(8, 2))),
            static_cast<int>(ReadInt(yyyymmddhhnn.substr(10, 2))), 0};
  }

  static test::TempDir* dir_;
  FixedClock clock_{{2026, 6, 1, 0, 0, 0}};
};

test::TempDir* SimServiceTest::dir_ = nullptr;

std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      out[fs::relative(entry.path(), folder).generic_string()] = *ReadFileBytes(entry.path());
    }
  }
  return out;
}

TEST_F(SimServiceTest, SameSeedGivesSameBytesAndAnotherSeedAnotherMarket) {
  test::TempDir again;
  ASSERT_TRUE(sim::GenerateService(kWeekend, again.path()));
  const std::map<std::string, std::string> first = FolderBytes(Folder());
  EXPECT_TRUE(first == FolderBytes(again.path()));

  test::TempDir other;
  sim::SimOptions reseeded = kWeekend;
  reseeded.seed = 8;
  ASSERT_TRUE(sim::GenerateService(reseeded, other.path()));
  EXPECT_FALSE(first == FolderBytes(other.path()));
}

TEST(SimCalendarTest, WeekendsShareVenuesAndMeeting) {
  const auto meeting_days = sim::MeetingDays(sys_days{year{2026} / June / 1},
                                     sys_days{year{2026} / June / 14}, 3);
  ASSERT_EQ(meeting_days.size(), 4u);
  for (size_t i = 0; i < meeting_days.size(); i += 2) {
    const sim::MeetingDay& sat = meeting_days[i];
    const sim::MeetingDay& sun = meeting_days[i + 1];
    EXPECT_EQ(weekday{sat.date}, Saturday);
    EXPECT_EQ(sun.date, sat.date + days{1});
    EXPECT_TRUE(sun.sunday);
    ASSERT_EQ(sat.venues.size(), sun.venues.size());
    EXPECT_GE(sat.venues.size(), 2u);
    EXPECT_LE(sat.venues.size(), 3u);
    for (size_t v = 0; v < sat.venues.size(); ++v) {
      EXPECT_EQ(sat.venues[v].track_code, sun.venues[v].track_code);
      EXPECT_EQ(sat.venues[v].meeting, sun.venues[v].meeting);
      EXPECT_EQ(sun.venues[v].day_number, sat.venues[v].day_number + 1);
    }
  }
  // A range that starts on a Sunday sees the venues of its weekend.
  const auto sunday_only =
      sim::MeetingDays(sys_days{year{2026} / June / 7}, sys_days{year{2026} / June / 7}, 3);
  ASSERT_EQ(sunday_only.size(), 1u);
  EXPECT_EQ(sunday_only[0].venues[0].track_code, meeting_days[1].venues[0].track_code);
  EXPECT_EQ(sunday_only[0].venues[0].day_number, meeting_days[1].venues[0].day_number);
}

TEST(SimOptionsTest, RefusesUnusableRanges) {
  const sys_days day{year{2026} / June / 6};
  const struct {
    sim::SimOptions options;
    bool ok;
  } cases[] = {
      {{day, day, 1}, true},
      {{day, day - days{1}, 1}, false},
      {{day, day + days{366}, 1}, false},
      {{sys_days{year{1985} / December / 31}, day, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(sim::CheckSimOptions(c.options).empty(), c.ok);
}

TEST_F(SimServiceTest, EveryRecordHasItsWidthAndTheEmulatorAcceptsTheLists) {
  for (const auto& [path, bytes] : FolderBytes(Folder())) {
    if (!path.ends_with(".jvd") && !path.starts_with("realtime/odds/") &&
        !path.starts_with("realtime/results/")) {
      continue;
    }
    for (const std::string& line : SplitLines(bytes)) {
      const std::optional<RecordKind> kind = service::KindOf(line);
      ASSERT_TRUE(kind) << path;
      EXPECT_EQ(line.size(), static_cast<size_t>(StoredWidth(*kind))) << path;
    }
  }
  // The whole schedule and video list are read before anything is answered: -421 would show a
  // malformed line.
  auto link = LinkAt(At(kSaturday, 12, 0));
  const std::vector<ScheduleEntry> schedule = Schedule();
  EXPECT_EQ(schedule.size() % 12, 0u);
  EXPECT_GE(schedule.size(), 48u);
  EXPECT_EQ(link->JVMVCheck(schedule[10].key.substr(0, 10) + schedule[10].key.substr(14, 2)), 1);
  EXPECT_EQ(link->JVRTOpen("0B30", schedule[0].key), 0);
  link->JVClose();
}

TEST_F(SimServiceTest, StoredCardsAndResultsArePublishedAtTheirStamps) {
  const sys_days thursday = kSaturday - days{2};
  const struct {
    JapanTime now;
    int files;
    std::string categories;  // data categories of the RA records, in the order read
  } cases[] = {
      {At(thursday, 16, 59), 0, ""},
      {At(thursday, 17, 0), 2, "1"},
      {At(kSaturday, 16, 59), 3, "12"},
      {At(kSaturday, 17, 0), 4, "12"},
      {At(kSaturday + days{1}, 9, 0), 5, "127"},
      {At(kSaturday + days{2}, 9, 0), 6, "127"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime(c.now));
    auto link = LinkAt(c.now);
    int read_count = 0, download_count = 0;
    std::string last;
    const int r = link->JVOpen("RACE", "20260601000000", 1, read_count, download_count, last);
    if (c.files == 0) {
      EXPECT_EQ(r, -1);
      continue;
    }
    ASSERT_EQ(r, 0);
    EXPECT_EQ(read_count, c.files);
    std::string categories;
    std::set<std::string> files;
    for (const auto& [file, record] : ReadAll(*link)) {
      files.insert(file);
      const char category = record[2];
      if (record.starts_with("RA") && categories.find(category) == std::string::npos) {
        categories += category;
      }
      // Cards hold entries only; results hold the places, and HR comes with them.
      if (record.starts_with("SE") && category != '7') {
        EXPECT_EQ(FieldAt(record, se::kFinalPlace, se::kFinalPlaceLen), "00");
      }
      if (record.starts_with("HR")) {
        EXPECT_NE(file.find("RESULT"), std::string::npos);
      }
    }
    EXPECT_EQ(static_cast<int>(files.size()), c.files);
    EXPECT_EQ(categories, c.categories);
  }
}

// The newest announcement at or before a moment (MMDDhhmm compared within one weekend).
std::string NewestAtOrBefore(const std::vector<std::string>& lines, int kind,
                             const std::string& mmddhhmm) {
  std::string newest;
  for (const std::string& line : lines) {
    if (line.substr(0, 2) != Format("O%d", kind)) continue;
    if (line.substr(odds::kAnnounced - 1, 8) <= mmddhhmm) newest = line;
  }
  return newest;
}

TEST_F(SimServiceTest, OddsAreDeliveredAsAnnounced) {
  const sys_days sunday = kSaturday + days{1};
  int delivered = 0;
  for (const ScheduleEntry& race : Schedule()) {
    SCOPED_TRACE(race.key);
    const sys_days date = sys_days{year{static_cast<int>(ReadInt(race.key.substr(0, 4)))} /
                                   month{static_cast<unsigned>(ReadInt(race.key.substr(4, 2)))} /
                                   day{static_cast<unsigned>(ReadInt(race.key.substr(6, 2)))}};
    const std::vector<std::string> lines = OddsLinesOf(race.key);
    const JapanTime moments[] = {
        At(date - days{1}, 17, 59),  // before any sale
        At(date - days{1}, 18, 30),
        At(date, 9, 40),
        AtText(race.key.substr(0, 8) + race.post),
    };
    for (const JapanTime& now : moments) {
      const std::string mmddhhmm =
          Format("%02d%02d%02d%02d", now.month, now.day, now.hour, now.minute);
      const bool on_sale = ToUnixSeconds(now) >= ToUnixSeconds(AtText(race.sales_start));
      const bool closed =
          ToUnixSeconds(now) >= ToUnixSeconds(AtText(race.key.substr(0, 8) + race.post));
      const std::string expected_o1 = on_sale ? NewestAtOrBefore(lines, 1, mmddhhmm) : "";
      auto link = LinkAt(now);
      const int r = link->JVRTOpen("0B30", race.key);
      if (expected_o1.empty()) {
        EXPECT_EQ(r, -1) << mmddhhmm;
        continue;
      }
      ASSERT_EQ(r, 0) << mmddhhmm;
      const auto records = ReadAll(*link);
      ASSERT_EQ(records.size(), 5u);
      for (int kind = 1; kind <= 5; ++kind) {
        std::string expected = NewestAtOrBefore(lines, kind, mmddhhmm);
        expected[head::kDataCategory - 1] = closed ? '3' : '1';
        EXPECT_EQ(records[static_cast<size_t>(kind - 1)].second, expected) << mmddhhmm;
      }
      ++delivered;
    }
    // Sunday's main races sell from 18:00 the day before, every other race from 09:00.
    const bool day_before = date == sunday && race.key.substr(14, 2) == "11";
    EXPECT_EQ(race.sales_start,
              day_before ? sim::DateText(date - days{1}) + "1800" : race.key.substr(0, 8) + "0900");
  }
  EXPECT_GT(delivered, 0);
}

TEST_F(SimServiceTest, ResultsComeOutAtTheirTime) {
  const std::vector<ScheduleEntry> schedule = Schedule();
  const ScheduleEntry& first = schedule.front();
  const std::string date = first.key.substr(0, 8);
  const JapanTime out = AtText(date + first.results_out);
  const JapanTime before = JapanTimeFromUnixSeconds(ToUnixSeconds(out) - 60);
  EXPECT_EQ(LinkAt(before)->JVRTOpen("0B12", date), -1);

  auto link = LinkAt(out);
  ASSERT_EQ(link->JVRTOpen("0B12", date), 0);
  const auto records = ReadAll(*link);
  ASSERT_FALSE(records.empty());
  std::string kinds;
  for (const auto& [file, record] : records) {
    EXPECT_EQ(FieldAt(record, head::kRaceKey, head::kRaceKeyLen), first.key);
    kinds += record.substr(0, 2) == "SE" ? "" : record.substr(0, 2);
  }
  EXPECT_EQ(kinds, "RAHR");
}

// One announcement of a race: the five records.
struct Announcement {
  std::string at;  // MMDDhhmm
  std::array<std::string, 5> records;
};

std::vector<Announcement> Announcements(const std::vector<std::string>& lines) {
  std::vector<Announcement> out;
  for (size_t i = 0; i + 5 <= lines.size(); i += 5) {
    Announcement a;
    a.at = lines[i].substr(odds::kAnnounced - 1, 8);
    for (int k = 0; k < 5; ++k) {
      a.records[static_cast<size_t>(k)] = lines[i + static_cast<size_t>(k)];
      EXPECT_EQ(lines[i + static_cast<size_t>(k)].substr(0, 2), Format("O%d", k + 1));
      EXPECT_EQ(lines[i + static_cast<size_t>(k)].substr(odds::kAnnounced - 1, 8), a.at);
    }
    out.push_back(a);
  }
  EXPECT_EQ(lines.size() % 5, 0u);
  return out;
}

int Minute(const std::string& mmddhhmm) {
  return static_cast<int>(ReadInt(mmddhhmm.substr(2, 2))) * 1440 +
         static_cast<int>(ReadInt(mmddhhmm.substr(4, 2))) * 60 +
         static_cast<int>(ReadInt(mmddhhmm.substr(6, 2)));
}

TEST_F(SimServiceTest, OddsHangTogetherAcrossAnnouncementsAndWithTheResult) {
  int scratched_late = 0;
  for (const ScheduleEntry& race : Schedule()) {
    SCOPED_TRACE(race.key);
    const std::vector<Announcement> series = Announcements(OddsLinesOf(race.key));
    ASSERT_GE(series.size(), 2u);
    EXPECT_EQ(series.back().at, race.key.substr(4, 4) + race.post);
    // The first announcement comes with the start of sales (the day before or in the morning).
    EXPECT_EQ(series.front().at.substr(0, 4), race.sales_start.substr(4, 4));
    const std::string registered = series[0].records[0].substr(35, 2);
    std::vector<std::string> last_win(19);
    for (size_t i = 0; i < series.size(); ++i) {
      const Announcement& a = series[i];
      if (i > 0) {
        const int gap = Minute(a.at) - Minute(series[i - 1].at);
        EXPECT_GT(gap, 0) << a.at;
        if (a.at.substr(0, 4) == series[i - 1].at.substr(0, 4)) {
          EXPECT_GE(gap, 10) << a.at;
          EXPECT_LE(gap, 30) << a.at;
        }
      }
      double implied = 0.0;
      int starters = 0;
      for (const std::string& record : a.records) EXPECT_EQ(record.substr(35, 2), registered);
      for (int h = 1; h <= ReadInt(registered); ++h) {
        const std::string win(FieldAt(a.records[0], odds::TanPos(h), odds::kTanLen));
        // A withdrawn mark stays once shown; "----" is shown from the first announcement.
        if (!last_win[h].empty() && (last_win[h] == "----" || last_win[h] == "****")) {
          EXPECT_EQ(win, last_win[h]) << a.at << " horse " << h;
        }
        if (win == "----") {
          EXPECT_TRUE(i == 0 || last_win[h] == "----") << a.at;
        }
        if (win == "****" && last_win[h] != "****") ++scratched_late;
        last_win[h] = win;
        const bool runs = win != "----" && win != "****";
        // Every bet shows the same horses withdrawn: the quinella pairs with the next horse.
        const int other = h == 1 ? 2 : 1;
        const int pair_index = UmarenIndexOf(std::min(h, other), std::max(h, other));
        const std::string pair(
            FieldAt(a.records[1], odds::UmarenPos(pair_index), odds::kUmarenLen));
        if (!runs) {
          EXPECT_EQ(pair, std::string(6, win[0])) << a.at << " horse " << h;
        }
        if (runs) {
          ++starters;
          implied += 10.0 / static_cast<double>(ReadInt(win));
        }
      }
      EXPECT_EQ(ReadInt(a.records[0].substr(37, 2)), starters) << a.at;
      // Win odds are 80% of the pool over the votes, rounded down: the implied chances add up
      // to a little over 1 / 0.8.
      EXPECT_GT(implied, 1.2) << a.at;
      EXPECT_LT(implied, 1.45) << a.at;
    }

    // The result: final odds and popularity of SE are the last announcement's.
    const std::vector<std::string> results =
        *ReadLines(Folder() / "realtime" / "results" / (race.key + ".txt"));
    const std::string& close = series.back().records[0];
    int winners = 0;
    for (const std::string& record : results) {
      if (!record.starts_with("SE")) continue;
      const int h = static_cast<int>(ReadInt(FieldAt(record, se::kHorseNumber, 2)));
      const std::string win(FieldAt(close, odds::TanPos(h), odds::kTanLen));
      const long long place = ReadInt(FieldAt(record, se::kFinalPlace, se::kFinalPlaceLen));
      if (win == "----" || win == "****") {
        EXPECT_EQ(place, 0) << h;
        continue;
      }
      EXPECT_GT(place, 0) << h;
      if (place == 1) ++winners;
      EXPECT_EQ(ReadInt(FieldAt(record, se::kFinalOdds, se::kFinalOddsLen)), ReadInt(win)) << h;
      EXPECT_EQ(FieldAt(record, se::kFinalPopularity, 2),
                FieldAt(close, odds::TanPos(h) + odds::kTanLen, 2))
          << h;
    }
    EXPECT_GE(winners, 1);
  }
  EXPECT_GT(scratched_late, 0);  // the weekend has a scratch during sales
}

// FNV-1a, 64 bits: a digest that is the same on every platform.
uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The sparse cadence is the service the demo and the other tests were made on: its schedule and
// the minute of every announcement of the weekend stay exactly as they were.
TEST_F(SimServiceTest, SparseCadenceAnnouncesAsItAlwaysHas) {
  std::string announced;
  const std::vector<std::string> schedule = *ReadLines(Folder() / "realtime" / "schedule.txt");
  for (const std::string& line : schedule) {
    if (!line.starts_with("#")) announced += line + "\n";
  }
  int count = 0;
  for (const ScheduleEntry& race : Schedule()) {
    announced += race.key + ":";
    for (const std::string& line : OddsLinesOf(race.key)) {
      if (!line.starts_with("O1")) continue;
      announced += " " + line.substr(odds::kAnnounced - 1, odds::kAnnouncedLen);
      ++count;
    }
    announced += "\n";
  }
  EXPECT_EQ(count, 671);
  EXPECT_EQ(Fnv1a(announced), 0x156fb9ed33400caeull);
}

// The Sunday of kWeekend at the realistic cadence (its 11th races sold from the evening before),
// made once, in memory.
const sim::DayService& RealisticSunday() {
  static const sim::DayService day = [] {
    const sys_days sunday = kSaturday + days{1};
    const std::vector<sim::MeetingDay> meeting = sim::MeetingDays(sunday, sunday, kWeekend.seed);
    EXPECT_EQ(meeting.size(), 1u);
    return sim::GenerateMeetingDay(meeting.at(0), kWeekend.seed, sim::Cadence::kRealistic);
  }();
  return day;
}

const std::string& FileOf(const sim::DayService& day, const std::string& path) {
  static const std::string none;
  for (const sim::ServiceFile& file : day.files) {
    if (file.path == path) return file.bytes;
  }
  ADD_FAILURE() << "no file " << path;
  return none;
}

ScheduleEntry ScheduleLine(const std::string& line) {
  char key[17], sales[13], post[5], results[5];
  EXPECT_EQ(std::sscanf(line.c_str(), "%16s %12s %4s %4s", key, sales, post, results), 4);
  return {key, sales, post, results};
}

// Realistic: every 9-11 minutes from the morning, every 5 from an hour before post, every 2 from
// 30 minutes before, every minute in the last 10, the last at post; at least 15 announcements.
// Every announcement holds all five kinds (Announcements checks), so the limits hold per kind.
TEST(SimCadenceTest, RealisticAnnouncementsKeepTheirLimitsInEveryRace) {
  const sim::DayService& day = RealisticSunday();
  int sold_the_evening_before = 0;
  for (const std::string& line : day.schedule_lines) {
    const ScheduleEntry race = ScheduleLine(line);
    SCOPED_TRACE(race.key);
    const std::vector<Announcement> series =
        Announcements(SplitLines(FileOf(day, "realtime/odds/" + race.key + ".txt")));
    ASSERT_GE(series.size(), 15u);
    const int sales = Minute(race.sales_start.substr(4, 8));
    const int post = Minute(race.key.substr(4, 4) + race.post);
    EXPECT_EQ(Minute(series.back().at), post);
    EXPECT_GE(Minute(series.front().at), sales);
    EXPECT_LE(Minute(series.front().at), sales + 4);
    if (race.sales_start.substr(0, 8) != race.key.substr(0, 8)) ++sold_the_evening_before;
    for (size_t i = 1; i < series.size(); ++i) {
      const int at = Minute(series[i].at);
      const int gap = at - Minute(series[i - 1].at);
      const int before_post = post - at;
      EXPECT_GT(gap, 0) << series[i].at;
      // The night between the evening's opening announcement and the morning is no gap.
      if (series[i].at.substr(0, 4) != series[i - 1].at.substr(0, 4)) continue;
      const int limit = before_post < 10 ? 1 : before_post < 30 ? 2 : before_post < 60 ? 5 : 11;
      EXPECT_LE(gap, limit) << series[i].at;
    }
  }
  EXPECT_GE(day.schedule_lines.size(), 24u);
  EXPECT_GT(sold_the_evening_before, 0);
}

// The service's own series of a realistic race ("0B41" O1, "0B42" O2) are the companion viewer's
// files of that race up to the service's now, record for record.
TEST_F(SimServiceTest, RealisticServiceSeriesAreTheCompanionSeriesUpToNow) {
  const sim::DayService& sunday = RealisticSunday();
  test::TempDir dir;
  const fs::path service = dir.path() / "service";
  std::vector<ScheduleEntry> races;
  for (size_t r : {size_t{0}, size_t{10}}) {  // race 1 and 11 (sold from the evening before)
    races.push_back(ScheduleLine(sunday.schedule_lines.at(r)));
    ASSERT_EQ(races.back().key.substr(14, 2), r == 0 ? "01" : "11");
    const std::string odds = "realtime/odds/" + races.back().key + ".txt";
    fs::create_directories((service / odds).parent_path());
    ASSERT_TRUE(WriteFileAtomic(service / odds, FileOf(sunday, odds)));
  }
  for (const ScheduleEntry& race : races) {
    const JapanTime post = AtText(race.key.substr(0, 8) + race.post);
    for (const std::int64_t minutes_after_post : {-15, 60}) {
      const JapanTime now =
          JapanTimeFromUnixSeconds(ToUnixSeconds(post) + minutes_after_post * 60);
      const std::string mmddhhmm =
          Format("%02d%02d%02d%02d", now.month, now.day, now.hour, now.minute);
      FixedClock clock(now);
      EmulatedJvLink link(service, clock);
      ASSERT_EQ(link.JVInit(jv::kSoftwareId), 0);
      for (int kind : {1, 2}) {
        SCOPED_TRACE(race.key + " O" + std::to_string(kind) + " at " + mmddhhmm);
        std::string expected;
        int announced = 0;
        const std::string companion = FileOf(
            sunday, "companion/" + race.key.substr(0, 8) + "/" + race.key.substr(8, 8) + ".jvO" +
                        std::to_string(kind));
        for (const std::string& record : SplitLines(companion)) {
          if (record.substr(odds::kAnnounced - 1, odds::kAnnouncedLen) > mmddhhmm) break;
          expected += record + "\r\n";
          ++announced;
        }
        EXPECT_GE(announced, minutes_after_post < 0 ? 10 : 15);
        ASSERT_EQ(link.JVRTOpen(kind == 1 ? "0B41" : "0B42", race.key), 0);
        std::string delivered, buffer, file_name;
        int size = jv::kReadBufferSize;
        while (link.JVRead(buffer, size, file_name) > 0) delivered += buffer;
        EXPECT_EQ(link.JVClose(), 0);
        EXPECT_TRUE(delivered == expected) << delivered.size() << " bytes, " << expected.size()
                                           << " expected";
      }
    }
  }
}

}  // namespace
}  // namespace torvane
