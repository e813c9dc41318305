/*
 * Sums one signal's race outcomes into totals, rates, drawdown and losing run, and brackets the
 * return rate with a seeded bootstrap. Add must see the races in order before Finish, because the
 * drawdown and losing run depend on that order. FiguresOf does this in one call.
 */
#include "backtest/backtest_figures.h"

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace torvane {

// Example: outcomes of −100, +300 and −200 yen take the profit to −100, 200 and 0. The peak ends
// at 200, so the largest drawdown is 200. Only a race returning 0 yen extends the losing run.
void SignalFigures::Add(const RaceOutcome& race) {
  ++races;
  tickets += race.tickets;
  stake += race.stake;
  returned += race.returned;
  hits += race.hits;
  profit_ += race.returned - race.stake;
  peak_ = std::max(peak_, profit_);
  max_drawdown = std::max(max_drawdown, peak_ - profit_);
  losing_ = race.returned == 0 ? losing_ + 1 : 0;
  longest_losing_run = std::max(longest_losing_run, losing_);
}

void SignalFigures::Finish() {
  // Zero tickets or zero stake give a rate of 0 instead of a division by zero.
  hit_rate = tickets > 0 ? 100.0 * static_cast<double>(hits) / static_cast<double>(tickets) : 0.0;
  return_rate =
      stake > 0 ? 100.0 * static_cast<double>(returned) / static_cast<double>(stake) : 0.0;
}

SignalFigures FiguresOf(std::span<const RaceOutcome> races, bool with_interval) {
  SignalFigures f;
  for (const RaceOutcome& race : races) f.Add(race);
  f.Finish();
  if (with_interval) std::tie(f.ci_low, f.ci_high) = BootstrapInterval(races);
  return f;
}

std::pair<double, double> BootstrapInterval(std::span<const RaceOutcome> races, int resamples,
                                            std::uint64_t seed) {
  const std::uint64_t n = races.size();
  if (n == 0 || resamples <= 0) return {0.0, 0.0};
  std::mt19937_64 engine(seed);
  std::vector<double> rates;
  rates.reserve(static_cast<size_t>(resamples));
  // An index from 32 random bits: (bits × n) >> 32, two indices from each 64-bit draw.
  auto index = [n](std::uint64_t bits32) { return static_cast<size_t>((bits32 * n) >> 32); };
  for (int s = 0; s < resamples; ++s) {
    long long stake = 0, returned = 0;
    std::uint64_t left = n;
    while (left > 0) {
      const std::uint64_t bits = engine();
      const RaceOutcome& x = races[index(bits & 0xffffffffu)];
      stake += x.stake;
      returned += x.returned;
      // For an odd n, the high half of the last draw goes unused.
      if (--left == 0) break;
      const RaceOutcome& y = races[index(bits >> 32)];
      stake += y.stake;
      returned += y.returned;
      --left;
    }
    rates.push_back(stake > 0 ? 100.0 * static_cast<double>(returned) / static_cast<double>(stake)
                              : 0.0);
  }
  std::sort(rates.begin(), rates.end());
  // Nearest rank: the ceil(p × count)-th smallest.
  auto percentile = [&rates](double p) {
    // The small addend turns truncation into a ceiling. With 1000 resamples the bounds are about
    // the 25th and 975th smallest rates, and the clamp keeps the rank in range for small counts.
    size_t rank = static_cast<size_t>(p * static_cast<double>(rates.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, rates.size());
    return rates[rank - 1];
  };
  return {percentile(0.025), percentile(0.975)};
}

}  // namespace torvane
