// The backtest over generated days: the totals are the sums of the per-race rows, every race is
// either scored or counted as skipped, the output does not depend on the number of workers, the
// filters keep only their races, a day that cannot be loaded is listed while the run goes on, the
// stored days are only read (a day without odds files gets none), and a cancelled run says so.
#include "backtest/backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "day_generator.h"
#include "racing/cp932.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

class BacktestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four days: finished and unfinished races, missing second snapshots, scratches and dead
    // heats; the last day without any payoff.
    const int dates[][3] = {{2026, 6, 6}, {2026, 6, 7}, {2026, 6, 13}, {2026, 7, 4}};
    for (int i = 0; i < 4; ++i) {
      DayGenOptions o;
      o.seed = 40 + static_cast<uint64_t>(i);
      o.year = dates[i][0], o.month = dates[i][1], o.day = dates[i][2];
      o.venues = 2;
      o.finished_rate = i == 3 ? 0.0 : 0.8;
      o.missing_second_rate = 0.2;
      o.scratch_rate = 0.05;
      o.dead_heat_rate = 0.2;
      ASSERT_TRUE(WriteDay(GenerateDay(o), data()));
    }
  }
  std::filesystem::path data() const { return dir_.path() / "Data"; }

  test::TempDir dir_;
};

TEST_F(BacktestTest, TotalsAreTheSumsOfTheRowsAndEveryRaceIsAccounted) {
  BacktestOptions options;
  options.keep_tickets = true;
  const BacktestResult r = RunBacktest(data(), options);
  EXPECT_TRUE(r.error.empty());
  EXPECT_FALSE(r.cancelled);
  EXPECT_TRUE(r.failed_days.empty());
  EXPECT_EQ(r.days_considered, 4);
  EXPECT_EQ(r.days.size(), 3u);
  EXPECT_EQ(r.skipped.days_without_payoffs, 1);
  // Every race of the four days (2 venues × 12) is scored or skipped with its reason.
  EXPECT_EQ(static_cast<int>(r.races.size()) + r.skipped.races_without_payoffs +
                r.skipped.races_without_second,
            4 * 24);
  EXPECT_GT(r.skipped.races_without_second, 0);

  std::array<SignalFigures, kSignalCount> sums{};
  bool refund_seen = false;
  for (const SignalRow& row : r.rows) {
    long long paid = 0;
    for (const ScoredTicket& t : r.TicketsOf(row)) {
      paid += t.payoff;
      EXPECT_NE(TicketLabel(t.ticket), "");
    }
    EXPECT_EQ(paid, row.outcome.returned);
    EXPECT_EQ(row.outcome.stake, 100 * row.outcome.tickets);
    SignalFigures& s = sums[static_cast<size_t>(row.signal)];
    ++s.races;
    s.tickets += row.outcome.tickets;
    s.stake += row.outcome.stake;
    s.returned += row.outcome.returned;
    s.hits += row.outcome.hits;
    for (const ScoredTicket& t : r.TicketsOf(row)) refund_seen = refund_seen || t.payoff == 100;
  }
  for (SignalId signal : kAllSignals) {
    const size_t i = static_cast<size_t>(signal);
    EXPECT_EQ(r.totals[i].races, sums[i].races) << SignalIdText(signal);
    EXPECT_EQ(r.totals[i].stake, sums[i].stake) << SignalIdText(signal);
    EXPECT_EQ(r.totals[i].returned, sums[i].returned) << SignalIdText(signal);
    EXPECT_EQ(r.totals[i].hits, sums[i].hits) << SignalIdText(signal);
    // The groups split the same races.
    long long by_month = 0, by_venue = 0, by_surface = 0;
    for (const FigureGroup& g : r.by_month) by_month += g.figures[i].returned;
    for (const FigureGroup& g : r.by_venue) by_venue += g.figures[i].returned;
    for (const FigureGroup& g : r.by_surface) by_surface += g.figures[i].returned;
    EXPECT_EQ(by_month, sums[i].returned);
    EXPECT_EQ(by_venue, sums[i].returned);
    EXPECT_EQ(by_surface, sums[i].returned);
  }
  EXPECT_EQ(r.by_month.size(), 1u);  // June: the July day has no payoffs
  EXPECT_TRUE(refund_seen);
  // The baselines fire in every race; the market's win pool leaves about the takeout.
  EXPECT_EQ(r.totals[static_cast<size_t>(SignalId::FavWin)].races,
            static_cast<int>(r.races.size()));
  ASSERT_FALSE(r.market.empty());
  EXPECT_EQ(r.market[0].bet, BetType::Win);
  EXPECT_GT(r.market[0].return_rate, 70.0);
  EXPECT_LT(r.market[0].return_rate, 85.0);
}

TEST_F(BacktestTest, TheSameFiguresOnOneThreadAndOnTwo) {
  BacktestOptions options;
  options.keep_tickets = true;
  options.threads = 1;
  const BacktestResult one = RunBacktest(data(), options);
  options.threads = 2;
  const BacktestResult two = RunBacktest(data(), options);
  ASSERT_EQ(one.rows.size(), two.rows.size());
  for (size_t i = 0; i < one.rows.size(); ++i) {
    EXPECT_EQ(one.rows[i].race, two.rows[i].race);
    EXPECT_EQ(one.rows[i].signal, two.rows[i].signal);
    EXPECT_EQ(one.rows[i].outcome.returned, two.rows[i].outcome.returned);
  }
  for (size_t s = 0; s < kSignalCount; ++s) {
    EXPECT_EQ(one.totals[s].returned, two.totals[s].returned);
    EXPECT_EQ(one.totals[s].ci_low, two.totals[s].ci_low);
    EXPECT_EQ(one.totals[s].ci_high, two.totals[s].ci_high);
  }
}

TEST_F(BacktestTest, FiltersKeepOnlyTheirRaces) {
  BacktestOptions all;
  const BacktestResult everything = RunBacktest(data(), all);
  // A venue of the second and third days.
  std::set<std::string> venues;
  for (const BacktestRace& race : everything.races)
    if (race.date >= 20260607 && race.date <= 20260613) venues.insert(race.venue);
  ASSERT_GE(venues.size(), 2u);
  const std::string venue = *venues.begin();

  BacktestOptions options;
  options.filter.from_date = 20260607;
  options.filter.to_date = 20260613;
  options.filter.venues = {venue};
  options.filter.min_runners = 10;
  options.filter.surfaces = {Surface::Turf, Surface::Dirt};
  const BacktestResult r = RunBacktest(data(), options);
  EXPECT_EQ(r.days_considered, 2);
  ASSERT_FALSE(r.races.empty());
  for (const BacktestRace& race : r.races) {
    EXPECT_GE(race.date, 20260607);
    EXPECT_LE(race.date, 20260613);
    EXPECT_EQ(race.venue, venue);
    EXPECT_NE(race.surface, Surface::Jump);
  }
  EXPECT_LT(r.races.size(), everything.races.size());

  // The window's menus offer every venue and class these days have: choosing them all keeps
  // every race.
  const std::vector<std::string> jra_venues = JraVenueNames();
  for (const std::string& v : venues)
    EXPECT_NE(std::find(jra_venues.begin(), jra_venues.end(), v), jra_venues.end());
  BacktestOptions every_class;
  every_class.filter.classes = JraRaceClasses();
  every_class.filter.venues = jra_venues;
  EXPECT_EQ(RunBacktest(data(), every_class).races.size(), everything.races.size());
  every_class.filter.classes = {JraRaceClasses().front()};  // 新馬: fewer
  EXPECT_LT(RunBacktest(data(), every_class).races.size(), everything.races.size());
}

TEST_F(BacktestTest, ADayThatCannotBeLoadedIsListedAndTheRunGoesOn) {
  // A day of eight races: too few to be analysed.
  std::vector<std::string> ra;
  for (int race = 1; race <= 8; ++race)
    ra.push_back(test::RaRecord(test::Key("20260620", "05", race), 8));
  test::WriteDayFile(data(), "2026年06月20日.jvRA", ra);
  test::WriteDayFile(data(), "2026年06月20日東京.jvSEr", test::SeFileLines({}));
  const BacktestResult r = RunBacktest(data(), BacktestOptions{});
  ASSERT_EQ(r.failed_days.size(), 1u);
  EXPECT_EQ(r.failed_days[0].entry, Utf8ToCp932Lossy("2026年06月20日"));
  EXPECT_FALSE(r.failed_days[0].message.empty());
  EXPECT_EQ(r.days.size(), 3u);
}

TEST_F(BacktestTest, TheStoredDaysAreOnlyRead) {
  // A day without its odds files (cards and payoffs only, as the stored-data download leaves a
  // past day): its races have no second snapshot, and no file is made for it.
  namespace fs = std::filesystem;
  for (const fs::directory_entry& e : fs::directory_iterator(data()))
    if (Utf8Path(e.path().filename()).starts_with("2026年06月13日") &&
        e.path().extension().string().starts_with(".jvO"))
      fs::remove(e.path());
  auto listing = [this] {
    std::set<std::pair<std::string, std::uintmax_t>> files;
    for (const fs::directory_entry& e : fs::directory_iterator(data()))
      files.emplace(Utf8Path(e.path().filename()), e.file_size());
    return files;
  };
  const auto before = listing();
  const BacktestResult r = RunBacktest(data(), BacktestOptions{});
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(r.skipped.days_without_second, 1);
  EXPECT_EQ(r.days.size(), 2u);
}

TEST_F(BacktestTest, ACancelledRunSaysSo) {
  int calls = 0;
  BacktestOptions options;
  options.threads = 1;
  const BacktestResult r = RunBacktest(data(), options, [&calls](int done, int total) {
    ++calls;
    EXPECT_EQ(total, 4);
    return done < 1;
  });
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(calls, 1);
  EXPECT_LE(r.days.size(), 1u);
}

}  // namespace
}  // namespace torvane
