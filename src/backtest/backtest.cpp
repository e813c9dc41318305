/*
 * Runs a backtest over the stored days, taken oldest first and filtered by date. Each day is
 * loaded, either plainly or with a pair of odds times from the archive. The races that pass the
 * filter and have payoffs and odds kind 1 at snapshot 2 are then scored: each signal's tickets are
 * checked against the race's payoffs. DayRunner keeps the day data, the deriver and one model with
 * its pipeline per team lane across days. Each day's outcome is merged into one flat result, where
 * rows point at races and tickets by index. ComputeFigures then sums by signal, month, venue and
 * surface. RunBacktestSweep repeats the run for each second time.
 */
#include "backtest/backtest.h"

#include <algorithm>
#include <map>
#include <memory>

#include "analysis/day_list.h"
#include "archive/odds_archive.h"
#include "backtest/ticket_scoring.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "shell/task_team.h"

namespace torvane {
namespace {

// Index of the second snapshot, used both to select races and for the market ratios.
constexpr int kS2 = 2;

std::string TrimmedText(std::string_view text) {
  return std::string(TrimBlanks(StripWideSpaces(text)));
}

// 1 / Σ 1/odds × 100 over the odds on sale; 0 when none is.
template <size_t N>
double PayoutRatio(const double (&odds)[N], int count) {
  // Index 0 is skipped, and odds of 0 or less count as not on sale. For example, odds 2.0 and 4.0
  // give a sum of 0.75 and a ratio of 133.3.
  double sum = 0.0;
  for (int c = 1; c <= count && c < static_cast<int>(N); ++c)
    if (odds[c] > 0) sum += 1.0 / odds[c];
  return sum > 0 ? 100.0 / sum : 0.0;
}

// What one day gave.
struct DayOutcome {
  std::string entry;
  bool failed = false;
  std::string message;
  // The indexes in races, rows and tickets are local to the day; MergeDay shifts them into the
  // result.
  std::vector<BacktestRace> races;
  std::vector<SignalRow> rows;
  std::vector<ScoredTicket> tickets;
  BacktestSkips skipped;
  // Sum of payout ratios and count of races for each bet type; RunBacktest divides one by the
  // other to get the average.
  std::array<double, kBetTypeCount> market_sum{};
  std::array<int, kBetTypeCount> market_races{};
};

// What the signals of one race gave (rows with race 0 and tickets from 0).
struct RaceScore {
  std::vector<SignalRow> rows;
  std::vector<ScoredTicket> tickets;
};

// The day data and, per lane of the task team, a race model with its pipeline; reused from day
// to day. A day is loaded on the calling thread (the load shares its own steps with the team's
// helper), then its races are selected and scored on both lanes: the pipeline only reads the day
// data, and each lane has its own model.
class DayRunner {
 public:
  explicit DayRunner(const BacktestOptions& options) : options_(options), day_(NewDayData()) {
    // The pipelines are all built over the single day_, each with its own lane's model.
    load_.create_missing_odds_files = false;  // the stored days are only read
    for (Lane& lane : lanes_)
      lane.pipeline = std::make_unique<RacePipeline>(*day_, lane.model, options.pipeline);
  }

  // Opens the archive when the options have a pair; the message when it cannot be.
  std::string Open() {
    // With no pair the archive is not opened, and the empty message means there is no problem.
    if (!options_.pair) return {};
    SystemClock system_clock;
    const Clock& clock = options_.clock ? *options_.clock : system_clock;
    return OpenPairArchive(archive_, options_.app_dir, clock);
  }

  void RunDay(const std::filesystem::path& data_dir, DayOutcome& out) {
    DayLoadResult loaded;
    if (options_.pair) {
      PairLoadResult at_pair = LoadDayAtPair(*day_, deriver_, data_dir, out.entry, load_,
                                             "", archive_, *options_.pair);
      // An odds error at the pair fails the day before its load outcome is looked at.
      if (!at_pair.odds.error.empty()) {
        out.failed = true;
        out.message = at_pair.odds.error;
        return;
      }
      loaded = std::move(at_pair.load);
    } else {
      loaded = LoadDay(*day_, deriver_, data_dir, out.entry, load_, "");
    }
    if (loaded.outcome != LoadOutcome::Loaded) {
      out.failed = true;
      out.message = loaded.message;
      return;
    }
    const int date = DateOfDayEntry(out.entry);
    // The race list is cut to kSlotCount so that slot indexes stay inside Slots.
    const int races = std::min<int>(static_cast<int>(loaded.race_list.size()), kSlotCount);
    bool considered = false, with_payoffs = false;
    std::vector<int> slots;
    for (int slot = 0; slot < races; ++slot) {
      const RaceSlot& race = day_->Slots[slot];
      // The order of the checks decides which skip counter a race adds to: payoffs first, then the
      // second snapshot.
      if (!race.RacePresent || !options_.filter.AcceptsRace(race)) continue;
      considered = true;
      if (!HasPayoffs(*day_, slot)) {
        ++out.skipped.races_without_payoffs;
        continue;
      }
      with_payoffs = true;
      if (!race.OzPresent[kO1][kS2]) {
        ++out.skipped.races_without_second;
        continue;
      }
      slots.push_back(slot);
    }
    // A day counts as skipped only if some race passed the filter but none was scored. It counts
    // as without payoffs if no race had any, otherwise as without the second snapshot.
    if (considered && slots.empty()) {
      if (!with_payoffs)
        ++out.skipped.days_without_payoffs;
      else
        ++out.skipped.days_without_second;
    }

    std::vector<RaceScore> scores(slots.size());
    // Each call writes only its own scores[i], so the results keep slot order whichever lane ran
    // them. SelectRaceForSignals must come first, because ScoreRace reads the pipeline's context.
    auto score = [&](int i, int lane) {
      Lane& l = lanes_[static_cast<size_t>(lane)];
      const int slot = slots[static_cast<size_t>(i)];
      l.pipeline->SelectRaceForSignals(slot, races);
      ScoreRace(l, slot, scores[static_cast<size_t>(i)]);
    };
    const int count = static_cast<int>(slots.size());
    // A single thread, or a single race, runs on lane 0 without starting a team.
    if (options_.threads > 1 && count > 1) {
      TaskTeam team;
      team.Run(count, score);
    } else {
      for (int i = 0; i < count; ++i) score(i, 0);
    }

    for (size_t i = 0; i < slots.size(); ++i) {
      const int slot = slots[i];
      const RaceSlot& race = day_->Slots[slot];
      BacktestRace r;
      r.slot = slot;
      r.date = date;
      r.surface = SurfaceOf(race);
      r.race_entry = loaded.race_list[static_cast<size_t>(slot)];
      r.key.assign(race.RaceKey.view());
      r.venue = VenueOfKey(r.key);
      const auto race_index = static_cast<std::uint32_t>(out.races.size());
      out.races.push_back(std::move(r));
      // Scores number their tickets from 0. For example, if the day already holds 12 tickets, a
      // row with first_ticket 3 becomes 15.
      const auto ticket_base = static_cast<std::uint32_t>(out.tickets.size());
      for (SignalRow row : scores[i].rows) {
        row.race = race_index;
        row.first_ticket += ticket_base;
        out.rows.push_back(row);
      }
      out.tickets.insert(out.tickets.end(), scores[i].tickets.begin(), scores[i].tickets.end());
      AddMarket(race, out);
    }
  }

 private:
  struct Lane {
    RaceModel model;
    std::unique_ptr<RacePipeline> pipeline;
  };

  // Gives one row per signal with at least one ticket of an enabled bet type; each ticket stakes
  // kTicketStake. Tickets are stored only with keep_tickets; without it, TicketsOf finds each
  // row's range past the empty vector and returns nothing.
  void ScoreRace(const Lane& lane, int slot, RaceScore& out) const {
    const RaceContext ctx = lane.pipeline->Context();
    const RacePayoffs payoffs = PayoffsOfRace(*day_, slot);
    for (SignalId signal : kAllSignals) {
      SignalRow row;
      row.signal = signal;
      row.first_ticket = static_cast<std::uint32_t>(out.tickets.size());
      for (const Ticket& ticket : SignalTickets(signal, lane.model, ctx)) {
        if (!options_.bets[static_cast<size_t>(ticket.bet)]) continue;
        const TicketScore score = ScoreTicket(payoffs, ticket);
        ++row.outcome.tickets;
        row.outcome.stake += kTicketStake;
        row.outcome.returned += score.payoff;
        row.outcome.hits += score.hit() ? 1 : 0;
        if (options_.keep_tickets) out.tickets.push_back({ticket, score.payoff});
      }
      if (row.outcome.tickets > 0) out.rows.push_back(row);
    }
  }

  void AddMarket(const RaceSlot& race, DayOutcome& out) const {
    auto add = [&out, this](BetType bet, double ratio) {
      const size_t b = static_cast<size_t>(bet);
      // A bet type that is off, or a ratio of 0 (no odds on sale), adds neither to the sum nor to
      // the race count.
      if (!options_.bets[b] || ratio <= 0) return;
      out.market_sum[b] += ratio;
      ++out.market_races[b];
    };
    // Only win, quinella and trio have market figures, each from its own second-snapshot odds
    // array and count.
    if (race.OzPresent[kO1][kS2]) add(BetType::Win, PayoutRatio(race.TanOz[kS2], kMaxHorses));
    if (race.OzPresent[kO2][kS2])
      add(BetType::Quinella, PayoutRatio(race.UmarenOz[kS2], kUmarenCount));
    if (race.OzPresent[kO5][kS2]) add(BetType::Trio, PayoutRatio(race.SRFOz[kS2], kSRFCount));
  }

  // A reference, so the options must outlive the runner.
  const BacktestOptions& options_;
  // Copies options_.load, which works only because options_ is declared, and so initialised,
  // first.
  LoadSettings load_ = options_.load;
  std::unique_ptr<DayData> day_;
  Deriver deriver_;
  std::array<Lane, TaskTeam::kLanes> lanes_;
  OddsArchive archive_;
};

// A day's outcome added to the result (days in order).
void MergeDay(DayOutcome& day, BacktestResult& result,
              std::array<double, kBetTypeCount>& market_sum,
              std::array<int, kBetTypeCount>& market_races) {
  // A failed day is only listed; its skip counts and market figures are not added.
  if (day.failed) {
    result.failed_days.push_back({day.entry, day.message});
    return;
  }
  result.skipped.days_without_payoffs += day.skipped.days_without_payoffs;
  result.skipped.days_without_second += day.skipped.days_without_second;
  result.skipped.races_without_payoffs += day.skipped.races_without_payoffs;
  result.skipped.races_without_second += day.skipped.races_without_second;
  for (size_t b = 0; b < market_sum.size(); ++b) {
    market_sum[b] += day.market_sum[b];
    market_races[b] += day.market_races[b];
  }
  // A day with no scored races adds its skips but no entry in result.days.
  if (day.races.empty()) return;
  const auto day_index = static_cast<std::uint32_t>(result.days.size());
  result.days.push_back(day.entry);
  const auto race_base = static_cast<std::uint32_t>(result.races.size());
  const auto ticket_base = static_cast<std::uint32_t>(result.tickets.size());
  for (BacktestRace& race : day.races) {
    // The day's index is set here, while row.race and first_ticket are shifted by the result's
    // current sizes.
    race.day = day_index;
    result.races.push_back(std::move(race));
  }
  for (SignalRow row : day.rows) {
    row.race += race_base;
    row.first_ticket += ticket_base;
    result.rows.push_back(row);
  }
  result.tickets.insert(result.tickets.end(), day.tickets.begin(), day.tickets.end());
}

void ComputeFigures(BacktestResult& result, int threads) {
  std::array<std::vector<RaceOutcome>, kSignalCount> by_signal;
  for (const SignalRow& row : result.rows)
    by_signal[static_cast<size_t>(row.signal)].push_back(row.outcome);
  // The intervals are the costly part: the signals are shared between the team's lanes.
  auto compute = [&](int s, int) {
    // Each call writes only totals[s], so the lanes never write the same element.
    result.totals[static_cast<size_t>(s)] = FiguresOf(by_signal[static_cast<size_t>(s)], true);
  };
  if (threads > 1) {
    TaskTeam team;
    team.Run(kSignalCount, compute);
  } else {
    for (int s = 0; s < kSignalCount; ++s) compute(s, 0);
  }

  // Keyed by numbers in the order of their texts: yyyymm, and the track code's two bytes.
  std::map<int, FigureGroup> months;
  std::map<int, FigureGroup> venues;
  std::array<FigureGroup, kSurfaceCount> surfaces;
  std::array<bool, kSurfaceCount> surface_seen{};
  for (const SignalRow& row : result.rows) {
    const BacktestRace& race = result.races[row.race];
    const size_t s = static_cast<size_t>(row.signal);
    // Dividing the yyyymmdd date by 100 drops the day, leaving yyyymm.
    months[race.date / 100].figures[s].Add(row.outcome);
    // The key's bytes at indexes 8 and 9 are packed high then low, so the map's numeric order
    // matches text order ("05" before "10"). The key must have at least 10 bytes.
    const int track = static_cast<unsigned char>(race.key[8]) << 8 |
                      static_cast<unsigned char>(race.key[9]);
    FigureGroup& venue = venues[track];
    // The venue's name comes from the first race seen with that code.
    if (venue.key.empty()) venue.key = race.venue;
    venue.figures[s].Add(row.outcome);
    const size_t surface = static_cast<size_t>(race.surface);
    surfaces[surface].figures[s].Add(row.outcome);
    surface_seen[surface] = true;
  }
  auto finish = [](FigureGroup& group) {
    for (SignalFigures& f : group.figures) f.Finish();
  };
  // The map is walked in ascending key order, so the months come out oldest first, keyed as
  // yyyy-mm.
  for (auto& [yyyymm, group] : months) {
    group.key = Format("%04d-%02d", yyyymm / 100, yyyymm % 100);
    finish(group);
    result.by_month.push_back(std::move(group));
  }
  for (auto& [code, group] : venues) {
    finish(group);
    result.by_venue.push_back(std::move(group));
  }
  // Surfaces come out in enum order, and only those that had a row.
  for (int s = 0; s < kSurfaceCount; ++s) {
    if (!surface_seen[static_cast<size_t>(s)]) continue;
    FigureGroup& group = surfaces[static_cast<size_t>(s)];
    group.key = SurfaceName(static_cast<Surface>(s));
    finish(group);
    result.by_surface.push_back(std::move(group));
  }
}

}  // namespace

std::string SurfaceName(Surface surface) {
  switch (surface) {
    case Surface::Turf:
      return std::string(CP932("芝"));
    case Surface::Dirt:
      return std::string(CP932("ダート"));
    case Surface::Jump:
      return std::string(CP932("障害"));
    case Surface::Other:
      return std::string(CP932("その他"));
  }
  return {};
}

// Inverts SurfaceName by comparing CP932 text; an unknown name gives nullopt.
std::optional<Surface> SurfaceFromName(std::string_view cp932) {
  for (Surface s : {Surface::Turf, Surface::Dirt, Surface::Jump, Surface::Other})
    if (SurfaceName(s) == cp932) return s;
  return std::nullopt;
}

Surface SurfaceOf(const RaceSlot& race) {
  const std::string_view text = TrackTypeText(race.TrackCode.view());
  // The first two bytes hold one double-byte CP932 character of the track type text; anything
  // other than the three known ones is Other.
  const std::string_view first = text.substr(0, std::min<size_t>(2, text.size()));
  if (first == CP932("芝")) return Surface::Turf;
  if (first == CP932("ダ")) return Surface::Dirt;
  if (first == CP932("障")) return Surface::Jump;
  return Surface::Other;
}

std::string VenueOfKey(std::string_view race_key) {
  return TrimmedText(TrackName2(FieldAt(race_key, 9, 2)));
}

bool IsVenueName(std::string_view cp932) {
  if (cp932.empty()) return false;
  // Checks every two-digit code from 01 to 99 against the trimmed track name.
  for (int code = 1; code <= 99; ++code)
    if (TrimmedText(TrackName2(Format("%02d", code))) == cp932) return true;
  return false;
}

std::vector<std::string> JraVenueNames() {
  std::vector<std::string> names;
  // Codes 01 to 10 only.
  for (int code = 1; code <= 10; ++code)
    names.push_back(TrimmedText(TrackName2(Format("%02d", code))));
  return names;
}

std::string RaceClassOf(const RaceSlot& race) {
  return TrimmedText(ConditionText(race.ConditionCode.view()));
}

std::vector<std::string> JraRaceClasses() {
  std::vector<std::string> classes;
  for (const char* code : {"701", "702", "703", "005", "010", "016", "999"})
    classes.push_back(TrimmedText(ConditionText(code)));
  return classes;
}

bool BacktestFilter::AcceptsDate(int yyyymmdd) const {
  // Both bounds are inclusive.
  return yyyymmdd >= from_date && yyyymmdd <= to_date;
}

bool BacktestFilter::AcceptsRace(const RaceSlot& race) const {
  // An empty venue, surface or class list sets no limit. Distance and runners are always checked
  // against their bounds.
  if (!venues.empty() &&
      std::find(venues.begin(), venues.end(), VenueOfKey(race.RaceKey.view())) == venues.end())
    return false;
  if (!surfaces.empty() &&
      std::find(surfaces.begin(), surfaces.end(), SurfaceOf(race)) == surfaces.end())
    return false;
  const long long distance = ReadInt(race.Distance.view());
  if (distance < min_distance || distance > max_distance) return false;
  if (!classes.empty() &&
      std::find(classes.begin(), classes.end(), RaceClassOf(race)) == classes.end())
    return false;
  const int runners = race.Horses();
  return runners >= min_runners && runners <= max_runners;
}

std::span<const ScoredTicket> BacktestResult::TicketsOf(const SignalRow& row) const {
  // A row whose range runs past the stored tickets gives an empty span.
  if (row.first_ticket + row.outcome.tickets > tickets.size()) return {};
  return std::span<const ScoredTicket>(tickets).subspan(row.first_ticket, row.outcome.tickets);
}

BacktestResult RunBacktest(const std::filesystem::path& data_dir, const BacktestOptions& options,
                           const BacktestProgress& progress) {
  BacktestResult result;
  std::vector<std::string> entries = ListDays(data_dir);
  std::reverse(entries.begin(), entries.end());  // oldest first
  std::vector<std::string> days;
  for (std::string& entry : entries)
    if (options.filter.AcceptsDate(DateOfDayEntry(entry))) days.push_back(std::move(entry));
  result.days_considered = static_cast<int>(days.size());
  const int total = result.days_considered;

  // Day by day: each day's rows join the result as soon as it is done.
  const int threads = std::clamp(options.threads, 1, TaskTeam::kLanes);
  std::array<double, kBetTypeCount> market_sum{};
  std::array<int, kBetTypeCount> market_races{};
  {
    DayRunner runner(options);
    if (std::string problem = runner.Open(); !problem.empty()) {
      result.error = std::move(problem);
      return result;
    }
    for (int i = 0; i < total; ++i) {
      DayOutcome day;
      day.entry = std::move(days[static_cast<size_t>(i)]);
      runner.RunDay(data_dir, day);
      MergeDay(day, result, market_sum, market_races);
      // Progress is reported after each day is merged. A false return stops the run, but the days
      // done so far still get their figures.
      if (progress && !progress(i + 1, total)) {
        result.cancelled = true;
        break;
      }
    }
  }
  ComputeFigures(result, threads);
  for (BetType bet : {BetType::Win, BetType::Quinella, BetType::Trio}) {
    const size_t b = static_cast<size_t>(bet);
    if (!options.bets[b]) continue;
    // The average is 0 when no race gave that bet type a ratio.
    result.market.push_back(
        {bet, market_races[b], market_races[b] > 0 ? market_sum[b] / market_races[b] : 0.0});
  }
  return result;
}

std::vector<CumulativePoint> CumulativeReturn(const BacktestResult& result, SignalId signal) {
  std::vector<CumulativePoint> points;
  long long stake = 0, returned = 0;
  // Rows are in day order and then slot order, so the running totals follow time.
  for (const SignalRow& row : result.rows) {
    if (row.signal != signal) continue;
    stake += row.outcome.stake;
    returned += row.outcome.returned;
    points.push_back({row.race, result.races[row.race].date, stake, returned});
  }
  return points;
}

BacktestSweep RunBacktestSweep(const std::filesystem::path& data_dir, BacktestOptions options,
                               const std::vector<int>& minutes, const BacktestProgress& progress) {
  BacktestSweep sweep;
  // The first time is kept from the pair or from the load settings; only the second time changes
  // from column to column.
  const int first = options.pair ? options.pair->first_hhmm : options.load.times.first_hhmm;
  const int columns = static_cast<int>(minutes.size());
  for (int i = 0; i < columns; ++i) {
    options.pair = OddsPair{first, minutes[static_cast<size_t>(i)], std::nullopt};
    BacktestProgress column_progress;
    if (progress)
      column_progress = [&progress, i, columns](int done, int total) {
        return progress(i * total + done, columns * total);
      };
    BacktestResult r = RunBacktest(data_dir, options, column_progress);
    // An archive that cannot be opened ends the whole sweep with that message.
    if (!r.error.empty()) {
      sweep.error = std::move(r.error);
      return sweep;
    }
    sweep.minutes.push_back(minutes[static_cast<size_t>(i)]);
    for (int s = 0; s < kSignalCount; ++s) {
      sweep.return_rates[static_cast<size_t>(s)].push_back(
          r.totals[static_cast<size_t>(s)].return_rate);
      sweep.races[static_cast<size_t>(s)].push_back(r.totals[static_cast<size_t>(s)].races);
    }
    sweep.skipped.push_back(r.skipped);
    // Failed days are taken from the first column only.
    if (i == 0) sweep.failed_days = std::move(r.failed_days);
    // A cancelled column ends the sweep, keeping the columns done so far.
    if (r.cancelled) {
      sweep.cancelled = true;
      return sweep;
    }
  }
  return sweep;
}

}  // namespace torvane
