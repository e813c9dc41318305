// The figures of one signal over the races in which it fired, in race order (oldest first):
// races, tickets, stake, return, hits, hit rate and return rate (回収率), the return rate's 95 %
// interval by bootstrap over races, the largest drawdown of the cumulative profit and the
// longest losing run.
//
// - hit rate: hits / tickets × 100, a hit being a ticket that paid (a refund is no hit);
// - return rate: return / stake × 100;
// - the interval: kBootstrapResamples samples of as many races as fired, drawn with replacement
//   by std::mt19937_64 seeded with kBootstrapSeed (the same races give the same interval), each
//   sample's return rate; the 2.5th and 97.5th percentiles (nearest rank);
// - the largest drawdown: the deepest fall, in yen, of the cumulative profit (return − stake)
//   below its highest value so far, starting from 0 before the first race;
// - the longest losing run: the most races in a row, among those where the signal fired, that
//   returned nothing at all (a refund or any payout ends a run).
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace torvane {

inline constexpr int kBootstrapResamples = 1000;
inline constexpr std::uint64_t kBootstrapSeed = 20261214;

// What a signal's tickets did in one race.
struct RaceOutcome {
  std::int32_t stake = 0;
  std::int32_t returned = 0;
  std::uint16_t tickets = 0;
  std::uint16_t hits = 0;
};

struct SignalFigures {
  int races = 0;
  long long tickets = 0;
  long long stake = 0;
  long long returned = 0;
  long long hits = 0;
  double hit_rate = 0.0;               // %
  double return_rate = 0.0;            // %
  double ci_low = 0.0, ci_high = 0.0;  // % (0 and 0 without races or without the interval)
  long long max_drawdown = 0;          // yen
  int longest_losing_run = 0;          // races

  // Adds one race (in order) to the sums, the drawdown and the losing run; Finish computes the
  // rates. The interval needs every race at once: BootstrapInterval.
  void Add(const RaceOutcome& race);
  void Finish();

 private:
  long long peak_ = 0, profit_ = 0;
  int losing_ = 0;
};

// Every figure of the races, the interval included when with_interval.
SignalFigures FiguresOf(std::span<const RaceOutcome> races, bool with_interval);

// The 95 % interval of the return rate (%); {0, 0} for no race or no stake.
std::pair<double, double> BootstrapInterval(std::span<const RaceOutcome> races,
                                            int resamples = kBootstrapResamples,
                                            std::uint64_t seed = kBootstrapSeed);

}  // namespace torvane
