// The backtest: the program's own analysis replayed over the stored days, and what following each
// signal and bet proposal would have cost and returned (docs/backtest.md).
//
// Days are taken oldest first from the day list, loaded by the day load (with its payoff import)
// or, given a pair of times, from the odds archive (odds_pair.h), and every race that passes the
// filter and has both its payoffs and a second snapshot is selected by the race pipeline
// (RacePipeline::SelectRaceForSignals: every step whose output a signal is read from, exactly as
// the window runs it, the trio simulation with the given settings; the steps that only draw the
// other tabs are skipped, which changes nothing a signal sees). Each signal's tickets are read
// from the race model (signal_tickets.h) and scored against the race's payoffs
// (ticket_scoring.h). Races without payoffs or without a second snapshot are counted and left
// out; a day that cannot be loaded is listed with its message and the run goes on.
//
// Two cores: the day load shares its steps with the task team's helper (task_team.h), then the
// day's races are selected and scored on both lanes of a team, each lane with its own race model
// and pipeline over the same day data, which the pipeline only reads; the results are put
// together in race order, so they do not depend on which lane did what. Only compact rows are
// kept per race (and the tickets themselves only when asked for), never a day's data: memory
// grows with the races, not with the day files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/day_loader.h"
#include "analysis/odds_pair.h"
#include "backtest/backtest_figures.h"
#include "backtest/signal_tickets.h"
#include "pipeline/race_pipeline.h"
#include "shell/clock.h"

namespace torvane {

// ---- the races' attributes the filter and the groups use -----------------------------------

enum class Surface : std::uint8_t { Turf, Dirt, Jump, Other };
inline constexpr int kSurfaceCount = 4;
// 芝, ダート, 障害, その他 (CP932).
std::string SurfaceName(Surface surface);
std::optional<Surface> SurfaceFromName(std::string_view cp932);
// From the track type code (RA 706): the first character of its text, 芝, ダ or 障.
Surface SurfaceOf(const RaceSlot& race);
// The venue of a race key: the track name of its track code without blanks ("東京"; CP932).
std::string VenueOfKey(std::string_view race_key);
// Whether a venue name (CP932) is the name of some JRA or local track.
bool IsVenueName(std::string_view cp932);
// The ten JRA venues' names (track codes 01-10), as VenueOfKey gives them (CP932).
std::vector<std::string> JraVenueNames();
// The race class: the race condition text without its padding ("未勝利", "500万円下"; CP932).
std::string RaceClassOf(const RaceSlot& race);
// The classes of JRA's flat races as RaceClassOf gives them: 新馬, 未出走, 未勝利, the prize-money
// classes 500万円下, 1000万円下 and 1600万円下, and ｵｰﾌﾟﾝ (CP932).
std::vector<std::string> JraRaceClasses();

struct BacktestFilter {
  int from_date = 0;                           // yyyymmdd, inclusive
  int to_date = 99999999;                      // yyyymmdd, inclusive
  std::vector<std::string> venues;             // CP932 venue names (VenueOfKey); empty: every venue
  std::vector<Surface> surfaces;               // empty: every surface
  int min_distance = 0, max_distance = 99999;  // metres, inclusive
  std::vector<std::string> classes;       // CP932 race classes (RaceClassOf); empty: every class
  int min_runners = 0, max_runners = 99;  // registered horses, inclusive

  bool AcceptsDate(int yyyymmdd) const;
  bool AcceptsRace(const RaceSlot& race) const;
};

struct BacktestOptions {
  BacktestFilter filter;
  std::array<bool, kBetTypeCount> bets{true, true, true, true};  // by BetType: followed or not
  LoadSettings load;          // Time/First, Time/Second, Time/AutoRdataGet
  PipelineSettings pipeline;  // the trio settings and the signal-horse list
  // The odds at another pair of times, from the archive of app_dir (opened with clock).
  std::optional<OddsPair> pair;
  std::filesystem::path app_dir;
  const Clock* clock = nullptr;
  bool keep_tickets = false;  // keep every ticket with its payoff (the per-race list)
  int threads = 2;  // 1: races and intervals on the calling thread (the day load shares its own)
};

// ---- the result ------------------------------------------------------------------------------

struct BacktestRace {
  std::uint32_t day = 0;  // index into BacktestResult::days
  int slot = 0;           // race-list position
  int date = 0;           // yyyymmdd
  Surface surface = Surface::Other;
  std::string race_entry;  // the race-list entry (CP932)
  std::string key;         // the race key, 16 digits
  std::string venue;       // CP932
};

struct ScoredTicket {
  Ticket ticket;
  std::int32_t payoff = 0;  // yen returned: 0 for a miss, the stake for a refund
};

// One signal that fired in one race.
struct SignalRow {
  std::uint32_t race = 0;  // index into BacktestResult::races
  SignalId signal = SignalId::Honmei;
  RaceOutcome outcome;
  std::uint32_t first_ticket = 0;  // its tickets in BacktestResult::tickets (when kept)
};

struct FailedDay {
  std::string entry;    // CP932
  std::string message;  // CP932
};

struct BacktestSkips {
  int days_without_payoffs = 0;  // no race of the day (that passed the filter) had payoffs
  int days_without_second = 0;   // some had payoffs, but none had a second snapshot
  int races_without_payoffs = 0;
  int races_without_second = 0;  // with payoffs, without a second snapshot
};

// The payout ratio of a pool as the second snapshot's odds show it: 1 / Σ 1/odds over the
// combinations on sale, × 100, averaged over the races (what the takeout leaves).
struct MarketFigure {
  BetType bet = BetType::Win;
  int races = 0;
  double return_rate = 0.0;  // %
};

struct FigureGroup {
  std::string key;  // "2026-01", a venue name or a surface name (CP932)
  std::array<SignalFigures, kSignalCount> figures;  // by SignalId, without the interval
};

struct BacktestResult {
  std::vector<std::string> days;  // the day entries that gave races, oldest first (CP932)
  std::vector<BacktestRace> races;
  std::vector<SignalRow> rows;  // by race, then in signal order
  std::vector<ScoredTicket> tickets;
  std::array<SignalFigures, kSignalCount> totals;  // indexed by SignalId
  std::vector<FigureGroup> by_month, by_venue, by_surface;
  std::vector<MarketFigure> market;  // win, quinella and trio, those followed
  BacktestSkips skipped;
  std::vector<FailedDay> failed_days;
  int days_considered = 0;  // in the date range
  bool cancelled = false;   // the progress callback stopped the run: the figures are partial
  std::string error;        // CP932: the run could not start (the archive); nothing else is set

  // The tickets of a row (empty unless kept).
  std::span<const ScoredTicket> TicketsOf(const SignalRow& row) const;
};

// Called on the calling thread after each day with the days done and the days to do; return false
// to cancel (the run stops at once, the figures are those of the days done).
using BacktestProgress = std::function<bool(int done, int total)>;

BacktestResult RunBacktest(const std::filesystem::path& data_dir, const BacktestOptions& options,
                           const BacktestProgress& progress = {});

// The cumulative stake and return of a signal after each race in which it fired, in race order
// (the chart of cumulative return over time).
struct CumulativePoint {
  std::uint32_t race = 0;
  int date = 0;
  long long stake = 0, returned = 0;
};
std::vector<CumulativePoint> CumulativeReturn(const BacktestResult& result, SignalId signal);

// The backtest at each second snapshot's minutes before post (the first at options.pair's first
// time, else the setting's): which timing makes each signal pay best.
struct BacktestSweep {
  std::vector<int> minutes;
  // return_rates[signal][i]: the return rate at minutes[i]; races[signal][i]: the races it fired.
  std::array<std::vector<double>, kSignalCount> return_rates;
  std::array<std::vector<int>, kSignalCount> races;
  std::vector<BacktestSkips> skipped;  // per column
  std::vector<FailedDay> failed_days;  // of the first column (every column loads the same days)
  bool cancelled = false;
  std::string error;
};
BacktestSweep RunBacktestSweep(const std::filesystem::path& data_dir, BacktestOptions options,
                               const std::vector<int>& minutes,
                               const BacktestProgress& progress = {});

}  // namespace torvane
