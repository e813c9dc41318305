/*
 * Builds BacktestOptions from the backtest command's options, runs RunBacktest (or
 * RunBacktestSweep for --sweep) over the stored days of the data folder, and writes JSON or CP932
 * CSV to standard output or, atomically, to --output. FilterOf, BetsOf, SweepOf and the
 * combination checks in RunBacktestCommand refuse bad input with exit code 2 before any day is
 * loaded. Snapshot times, the results interval, the pipeline and the pair come from the
 * application folder's settings through DaySession, with command options overriding some of them.
 * Days that failed to load are listed on standard error after the output.
 */
#include "cli/backtest_command.h"

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "backtest/backtest.h"
#include "backtest/backtest_csv.h"
#include "cli/command_support.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"

namespace torvane::cli {
namespace {

using json = nlohmann::ordered_json;

// Filled by CLI11 while parsing and read in the callback. An empty optional means the option was
// not given, so the defaults of BacktestFilter or the settings apply.
struct Options {
  std::optional<std::string> from, to;
  std::vector<std::string> venues, surfaces, classes;
  std::optional<int> min_distance, max_distance, min_runners, max_runners;
  std::optional<std::string> bets;
  bool per_race = false;
  std::string format = "json";
  std::optional<std::string> by;
  std::optional<std::string> output;
  std::optional<int> target_payout, tickets;
  PairChoice pair;
  std::optional<std::string> sweep;
};

// Exit code 2 marks bad command-line input. The UTF-8 message is turned into CP932, as every
// CliError message is.
[[noreturn]] void Refuse(const std::string& message_utf8) {
  throw CliError{Utf8ToCp932Lossy(message_utf8), 2};
}

// "YYYY-MM-DD" as yyyymmdd.
int DateOption(const char* name, const std::string& text) {
  // Only the shape and the month and day ranges are checked, e.g. "2026-06-06" becomes 2026*10000
  // + 6*100 + 6 = 20260606.
  const bool shape = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                     AllDigits(text.substr(0, 4)) && AllDigits(text.substr(5, 2)) &&
                     AllDigits(text.substr(8, 2));
  // The month and day are read only when the shape holds, so ReadInt never sees a non-digit.
  const long long m = shape ? ReadInt(text.substr(5, 2)) : 0,
                  d = shape ? ReadInt(text.substr(8, 2)) : 0;
  if (!shape || m < 1 || m > 12 || d < 1 || d > 31)
    Refuse(std::string(name) + " の日付「" + text + "」が正しくありません（YYYY-MM-DD）。");
  return static_cast<int>(ReadInt(text.substr(0, 4)) * 10000 + m * 100 + d);
}

// "a,b,c" split at the commas, blanks around each part dropped.
std::vector<std::string> SplitList(const std::string& text) {
  // "win, trio" gives {"win","trio"}, and "a,,b" keeps an empty middle part. On the last part
  // comma is npos, and substr clamps the length to the rest of the text.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.emplace_back(TrimBlanks(std::string_view(text).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

BacktestFilter FilterOf(const Options& o) {
  BacktestFilter f;
  if (o.from) f.from_date = DateOption("--from", *o.from);
  if (o.to) f.to_date = DateOption("--to", *o.to);
  // Compares after both bounds are set, so an unset bound takes BacktestFilter's default.
  if (f.from_date > f.to_date)
    Refuse("--from（" + *o.from + "）が --to（" + *o.to + "）より後の日付です。");
  for (const std::string& venue : o.venues) {
    // Venue names are checked and kept in CP932, the form IsVenueName and the filter use.
    const std::string name = Utf8ToCp932Lossy(venue);
    if (!IsVenueName(name)) Refuse("競馬場「" + venue + "」はありません（例: 東京、中山、阪神）。");
    f.venues.push_back(name);
  }
  for (const std::string& surface : o.surfaces) {
    const std::optional<Surface> s = SurfaceFromName(Utf8ToCp932Lossy(surface));
    if (!s) Refuse("馬場「" + surface + "」はありません（芝、ダート、障害、その他）。");
    f.surfaces.push_back(*s);
  }
  // Classes are not checked: a name that matches no race simply filters every race out.
  for (const std::string& race_class : o.classes) f.classes.push_back(Utf8ToCp932Lossy(race_class));
  if (o.min_distance) f.min_distance = *o.min_distance;
  if (o.max_distance) f.max_distance = *o.max_distance;
  if (f.min_distance > f.max_distance)
    Refuse("--min-distance が --max-distance より大きくなっています。");
  if (o.min_runners) f.min_runners = *o.min_runners;
  if (o.max_runners) f.max_runners = *o.max_runners;
  if (f.min_runners > f.max_runners)
    Refuse("--min-runners が --max-runners より大きくなっています。");
  return f;
}

std::array<bool, kBetTypeCount> BetsOf(const Options& o) {
  // Without --bets every bet type is followed. With --bets only the listed ones are, indexed by
  // the BetType value, and listing one twice changes nothing.
  std::array<bool, kBetTypeCount> bets{true, true, true, true};
  if (!o.bets) return bets;
  bets = {false, false, false, false};
  for (const std::string& id : SplitList(*o.bets)) {
    const std::optional<BetType> bet = BetTypeFromId(id);
    if (!bet) Refuse("--bets の券種「" + id + "」はありません（win, place, quinella, trio）。");
    bets[static_cast<size_t>(*bet)] = true;
  }
  return bets;
}

// "30,20,10" gives {30,20,10}, in the given order. Each part must be a whole number of minutes
// before post that PairMinutesBeforePost accepts.
std::vector<int> SweepOf(const std::string& text) {
  std::vector<int> minutes;
  for (const std::string& part : SplitList(text)) {
    const std::optional<int> m = PairMinutesBeforePost(part);
    if (!m)
      Refuse("--sweep の分数「" + part + "」が正しくありません（発走の0〜" +
             std::to_string(kMaxPairMinutesBeforePost) + "分前、カンマ区切り）。");
    minutes.push_back(*m);
  }
  return minutes;
}

// Two decimals: 0.8567 becomes round(85.67)/100 = 0.86.
double Rounded(double rate) { return std::round(rate * 100.0) / 100.0; }

json Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

// The 95% interval is written only for the totals: ResultJson passes true, GroupsJson false.
json FiguresJson(SignalId signal, const SignalFigures& f, bool interval) {
  json out = {{"id", std::string(SignalIdText(signal))},
              {"name", Utf8(SignalName(signal))},
              {"races", f.races},
              {"tickets", f.tickets},
              {"stake", f.stake},
              {"return", f.returned},
              {"hits", f.hits},
              {"hit_rate", Rounded(f.hit_rate)},
              {"return_rate", Rounded(f.return_rate)}};
  if (interval) out["return_rate_ci95"] = json::array({Rounded(f.ci_low), Rounded(f.ci_high)});
  out["max_drawdown"] = f.max_drawdown;
  out["longest_losing_run"] = f.longest_losing_run;
  return out;
}

json GroupsJson(const std::vector<FigureGroup>& groups) {
  json out = json::array();
  for (const FigureGroup& group : groups) {
    json signals = json::array();
    for (SignalId signal : kAllSignals) {
      const SignalFigures& f = group.figures[static_cast<size_t>(signal)];
      // A group lists only the signals that had races in it.
      if (f.races > 0) signals.push_back(FiguresJson(signal, f, false));
    }
    out.push_back({{"key", Utf8(group.key)}, {"signals", signals}});
  }
  return out;
}

json SkipsJson(const BacktestSkips& s) {
  return {{"days_without_payoffs", s.days_without_payoffs},
          {"days_without_second_snapshot", s.days_without_second},
          {"races_without_payoffs", s.races_without_payoffs},
          {"races_without_second_snapshot", s.races_without_second}};
}

json FailedDaysJson(const std::vector<FailedDay>& failed) {
  json out = json::array();
  for (const FailedDay& f : failed)
    out.push_back({{"day", Utf8(f.entry)}, {"message", Utf8(f.message)}});
  return out;
}

json PerRaceJson(const BacktestResult& r) {
  json out = json::array();
  // at walks r.rows once, from race to race, so the rows must come grouped in ascending race
  // order. A race with no rows gets an empty signals object.
  size_t at = 0;
  for (size_t race = 0; race < r.races.size(); ++race) {
    const BacktestRace& br = r.races[race];
    json signals = json::object();
    for (; at < r.rows.size() && r.rows[at].race == race; ++at) {
      const SignalRow& row = r.rows[at];
      json tickets = json::array();
      // TicketsOf is read here, which is why keep_tickets is set for --per-race.
      for (const ScoredTicket& t : r.TicketsOf(row))
        tickets.push_back({{"bet", std::string(BetTypeId(t.ticket.bet))},
                           {"combination", TicketLabel(t.ticket)},
                           {"payoff", t.payoff}});
      signals[std::string(SignalIdText(row.signal))] = {
          {"tickets", tickets}, {"stake", row.outcome.stake}, {"return", row.outcome.returned}};
    }
    out.push_back({{"day", Utf8(r.days[br.day])},
                   {"race", Utf8(br.race_entry)},
                   {"key", br.key},
                   {"signals", signals}});
  }
  return out;
}

// The keys come in a fixed order. per_race is added only with --per-race, since it lists every
// ticket.
json ResultJson(const BacktestResult& r, bool per_race) {
  json out;
  out["days"] = r.days.size();
  out["races"] = r.races.size();
  json signals = json::array();
  for (SignalId signal : kAllSignals)
    signals.push_back(FiguresJson(signal, r.totals[static_cast<size_t>(signal)], true));
  out["signals"] = signals;
  json market = json::array();
  for (const MarketFigure& m : r.market)
    market.push_back({{"bet", std::string(BetTypeId(m.bet))},
                      {"races", m.races},
                      {"return_rate", Rounded(m.return_rate)}});
  out["market"] = market;
  out["by_month"] = GroupsJson(r.by_month);
  out["by_venue"] = GroupsJson(r.by_venue);
  out["by_surface"] = GroupsJson(r.by_surface);
  out["skipped"] = SkipsJson(r.skipped);
  out["failed_days"] = FailedDaysJson(r.failed_days);
  if (per_race) out["per_race"] = PerRaceJson(r);
  return out;
}

// hhmm 930 gives "09:30".
std::string HhMm(int hhmm) { return Format("%02d:%02d", hhmm / 100, hhmm % 100); }

// Each signal's return_rate holds one rate for each entry of s.minutes, in that order, and skipped
// holds one BacktestSkips for each minute.
json SweepJson(const BacktestSweep& s, int first_hhmm) {
  json signals = json::array();
  for (SignalId signal : kAllSignals) {
    const size_t i = static_cast<size_t>(signal);
    json rates = json::array();
    for (double rate : s.return_rates[i]) rates.push_back(Rounded(rate));
    signals.push_back({{"id", std::string(SignalIdText(signal))},
                       {"name", Utf8(SignalName(signal))},
                       {"return_rate", rates},
                       {"races", s.races[i]}});
  }
  json skipped = json::array();
  for (const BacktestSkips& k : s.skipped) skipped.push_back(SkipsJson(k));
  return {{"sweep",
           {{"first_at", HhMm(first_hhmm)},
            {"minutes", s.minutes},
            {"signals", signals},
            {"skipped", skipped}}},
          {"failed_days", FailedDaysJson(s.failed_days)}};
}

// With --output the bytes go through WriteFileAtomic, and its error text becomes the command's
// error; otherwise they are written unchanged to standard output.
void Emit(const Options& o, const std::string& bytes) {
  if (o.output) {
    std::string error;
    if (!WriteFileAtomic(PathFromUtf8(*o.output), bytes, &error))
      throw CliError{Utf8ToCp932Lossy(error)};
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Written to standard error, so standard output holds only the JSON or CSV.
void ReportFailedDays(const std::vector<FailedDay>& failed) {
  for (const FailedDay& f : failed) PrintUtf8Line(stderr, f.entry + ": " + f.message);
}

void RunBacktestCommand(const CLI::App& app, const Options& o) {
  BacktestOptions options;
  // Every check on the options runs before DaySession is made, so bad input is refused before any
  // settings or days are read.
  options.filter = FilterOf(o);
  options.bets = BetsOf(o);
  const std::vector<int> sweep = o.sweep ? SweepOf(*o.sweep) : std::vector<int>{};
  // --per-race needs tickets kept per race, which the sweep output has no place for.
  if (o.sweep && o.per_race) Refuse("--sweep と --per-race は同時に指定できません。");
  if (o.sweep && (o.pair.second_before || o.pair.second_at))
    Refuse("--sweep は2回目の時刻を分数ごとに決めます（--second-before、--second-at とは同時に"
           "指定できません）。");
  // CLI11 already limits --by to month, venue or surface; here it is tied to CSV and kept apart
  // from --per-race.
  if (o.by && o.format != "csv") Refuse("--by は --format csv のときだけ指定できます。");
  if (o.by && o.per_race) Refuse("--by と --per-race は同時に指定できません。");

  SystemClock clock;
  DaySession session(AppDirOf(app), clock);
  // Snapshot times and the results interval come from the settings file; --target-payout and
  // --tickets override the pipeline's settings when given.
  options.load.times.first_hhmm = Read(session.settings(), kTimeFirst);
  options.load.times.second_minutes = Read(session.settings(), kTimeSecond);
  options.load.auto_rdata_get_minutes = Read(session.settings(), kTimeAutoRdataGet);
  options.pipeline = session.PipelineSettingsFor(o.target_payout, o.tickets);
  options.pair = ChosenPair(o.pair, session.settings());
  options.app_dir = session.app_dir();
  options.clock = &clock;
  // Tickets are kept only when --per-race will print them.
  options.keep_tickets = o.per_race;

  if (o.sweep) {
    const BacktestSweep s = RunBacktestSweep(session.data_dir(), options, sweep);
    if (!s.error.empty()) throw CliError{s.error};
    // The sweep's first_at is the chosen pair's first time when a pair is set, else the setting
    // Time First.
    const int first = options.pair ? options.pair->first_hhmm : options.load.times.first_hhmm;
    Emit(o, o.format == "csv" ? BacktestSweepCsv(s) : SweepJson(s, first).dump(1) + "\n");
    ReportFailedDays(s.failed_days);
    return;
  }
  const BacktestResult r = RunBacktest(session.data_dir(), options);
  if (!r.error.empty()) throw CliError{r.error};
  std::string bytes;
  // --per-race comes first, then --by. Any --by other than month or venue is surface, because
  // IsMember allows nothing else.
  if (o.format == "csv") {
    if (o.per_race)
      bytes = BacktestRacesCsv(r);
    else if (!o.by)
      bytes = BacktestSignalsCsv(r);
    else if (*o.by == "month")
      bytes = BacktestGroupsCsv(r.by_month);
    else if (*o.by == "venue")
      bytes = BacktestGroupsCsv(r.by_venue);
    else
      bytes = BacktestGroupsCsv(r.by_surface);
  } else {
    // dump(1) indents by one space, and a newline ends the document.
    bytes = ResultJson(r, o.per_race).dump(1) + "\n";
  }
  Emit(o, bytes);
  ReportFailedDays(r.failed_days);
}

}  // namespace

void RegisterBacktestCommand(CLI::App& app) {
  // The options live in a shared_ptr copied into the callback, so they outlive this function until
  // parsing fills them and the callback reads them.
  auto o = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "backtest", "what following each signal would have returned over the stored days");
  command->add_option("--from", o->from, "first day, YYYY-MM-DD");
  command->add_option("--to", o->to, "last day, YYYY-MM-DD");
  command->add_option("--venue", o->venues, "venue name, e.g. 東京 (repeatable)");
  command->add_option("--surface", o->surfaces, "芝, ダート, 障害 or その他 (repeatable)");
  command->add_option("--min-distance", o->min_distance, "shortest distance in metres");
  command->add_option("--max-distance", o->max_distance, "longest distance in metres");
  command->add_option("--class", o->classes, "race class as shown, e.g. 未勝利 (repeatable)");
  command->add_option("--min-runners", o->min_runners, "fewest registered horses");
  command->add_option("--max-runners", o->max_runners, "most registered horses");
  command->add_option("--bets", o->bets,
                      "bet types followed: win,place,quinella,trio (default all)");
  command->add_flag("--per-race", o->per_race, "list every race's tickets and payoffs");
  command->add_option("--format", o->format, "json or csv (CP932)")
      ->check(CLI::IsMember({"json", "csv"}));
  command->add_option("--by", o->by, "CSV by month, venue or surface")
      ->check(CLI::IsMember({"month", "venue", "surface"}));
  command->add_option("--output", o->output,
                      "write to this file (atomically) instead of standard output");
  // CLI11 rejects values outside these ranges while parsing.
  command->add_option("--target-payout", o->target_payout, "trio simulation target payout (yen)")
      ->check(CLI::Range(1000, 100000));
  command->add_option("--tickets", o->tickets, "trio simulation ticket count")
      ->check(CLI::Range(1, 816));
  AddPairOptions(*command, o->pair);
  command->add_option(
      "--sweep", o->sweep,
      "second snapshots at these minutes before post, from the odds archive, e.g. 30,20,10,5,2");
  // Options the command does not know are passed to the root, e.g. --app-dir given after
  // "backtest".
  command->fallthrough();
  command->callback([&app, o] { RunCommand([&] { RunBacktestCommand(app, *o); }); });
}

}  // namespace torvane::cli
