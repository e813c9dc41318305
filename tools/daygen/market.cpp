// Harville probabilities, vote shares, odds and popularity of a generated race's market.
#include "market.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "racing/combinations.h"

namespace torvane::daygen {
namespace {

// Entries per bet type, indexed by Bet in the order win, place, bracket quinella, quinella, wide,
// exacta, trio, as kNet, kPower, kEven and kCap are.
constexpr int kCounts[kBetCount] = {kMaxHorses,   kMaxHorses,   kWakuCount, kUmarenCount,
                                    kUmarenCount, kUmatanCount, kSRFCount};

// Share of the pool paid back per bet type (takeouts 20%, 22.5% and 25%).
constexpr double kNet[kBetCount] = {0.80, 0.80, 0.775, 0.775, 0.775, 0.75, 0.75};

// How the bettors' money follows the model's probabilities: votes go as probability^power, and
// a small share of each exotic pool is spread evenly over its entries. The even share keeps the
// longest odds near what real markets show (thousands on exacta and trio rather than millions)
// and makes the long shots the worst bets, as real markets' favourite-longshot bias does; the
// powers keep the favourites' return near the takeout's. Place and wide pay each winning entry
// the rest of the net pool shared out, which favours the most backed entries, so the bettors
// crowd those more (a power above 1). See tools/sim/README.md for the returns these give.
constexpr double kPower[kBetCount] = {1.0, 1.2, 1.01, 1.0, 1.06, 0.98, 1.05};
constexpr double kEven[kBetCount] = {0.0, 0.0, 0.012, 0.02, 0.015, 0.015, 0.08};

// Noise of each entry's votes around the model.
constexpr double kVoteNoise = 0.06;

// Largest value each odds field holds, in tenths.
constexpr int kCap[kBetCount] = {9999, 9999, 99999, 999999, 99999, 999999, 999999};
// With huge trio odds off, trio is capped at 99999 tenths (9999.9) rather than kCap's 999999.
constexpr int kTrioCapUsual = 99999;

// Per-horse arrays are indexed by horse number 1..18 with index 0 unused. Trio is indexed by
// SRFIndexOf of the sorted triple.
struct Harville {
  double p[kMaxHorses + 1] = {};
  double exacta[kMaxHorses + 1][kMaxHorses + 1] = {};
  double quinella[kMaxHorses + 1][kMaxHorses + 1] = {};
  double wide[kMaxHorses + 1][kMaxHorses + 1] = {};
  double top2[kMaxHorses + 1] = {};
  double top3[kMaxHorses + 1] = {};
  std::vector<double> trio = std::vector<double>(kSRFCount + 1, 0.0);
};

// strength[h - 1] is horse h's strength. Only active horses share the probability, so a scratched
// horse gets p 0. A zero total leaves every table at zero.
void ComputeHarville(const std::vector<double>& strength, const bool* active, int n,
                     Harville& out) {
  double total = 0.0;
  for (int h = 1; h <= n; ++h) {
    if (active[h]) total += strength[static_cast<size_t>(h - 1)];
  }
  if (total <= 0.0) return;
  for (int h = 1; h <= n; ++h) {
    out.p[h] = active[h] ? strength[static_cast<size_t>(h - 1)] / total : 0.0;
  }
  const double* p = out.p;
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      if (a == b || p[a] <= 0.0 || p[b] <= 0.0 || 1.0 - p[a] < 1e-12) continue;
      // Harville exacta is P(a first) * P(b first among the rest). With p = 0.5, 0.3, 0.2,
      // exacta[1][2] = 0.5 * 0.3 / 0.5 = 0.3.
      out.exacta[a][b] = p[a] * p[b] / (1.0 - p[a]);
    }
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // Quinella adds both orders and is kept symmetric. top2 sums it over partners to give a
      // horse's chance of a first-two finish. Continuing the example, quinella[1][2] = 0.3 + 0.3 *
      // 0.5 / 0.7 ≈ 0.514.
      out.quinella[i][j] = out.quinella[j][i] = out.exacta[i][j] + out.exacta[j][i];
      out.top2[i] += out.quinella[i][j];
      out.top2[j] += out.quinella[i][j];
    }
  }
  // The chance of a, b, c finishing in that order extends Harville by one more step; a near-zero
  // remainder yields 0 rather than a division blow-up.
  auto ordered = [&](int a, int b, int c) {
    const double rest = 1.0 - p[a] - p[b];
    if (rest < 1e-12) return 0.0;
    return out.exacta[a][b] * p[c] / rest;
  };
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      for (int k = j + 1; k <= n; ++k) {
        if (p[i] <= 0.0 || p[j] <= 0.0 || p[k] <= 0.0) continue;
        // Trio sums the six orders of i < j < k. A horse's top3 and a pair's wide weight both
        // collect every trio containing them, since a wide pair wins whenever both are in the
        // first three.
        const double t = ordered(i, j, k) + ordered(i, k, j) + ordered(j, i, k) + ordered(j, k, i) +
                         ordered(k, i, j) + ordered(k, j, i);
        out.trio[static_cast<size_t>(SRFIndexOf(i, j, k))] = t;
        out.top3[i] += t;
        out.top3[j] += t;
        out.top3[k] += t;
        out.wide[i][j] += t;
        out.wide[i][k] += t;
        out.wide[j][k] += t;
      }
    }
  }
  // The loop above only filled wide for the smaller number first, so it is mirrored here.
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) out.wide[j][i] = out.wide[i][j];
  }
}

// State of a combination from its members' states: sold when all run, withdrawn ("----" when
// any member went before the first snapshot) otherwise.
EntryState Combine(const EntryState* member, std::initializer_list<int> horses) {
  // One absent member makes the whole combination absent. Otherwise an early withdrawal outranks a
  // late one, so "----" wins over "****".
  EntryState state = EntryState::kSold;
  for (int h : horses) {
    if (member[h] == EntryState::kAbsent) return EntryState::kAbsent;
    if (member[h] == EntryState::kWithdrawnEarly) state = EntryState::kWithdrawnEarly;
    if (member[h] == EntryState::kWithdrawnLate && state == EntryState::kSold) {
      state = EntryState::kWithdrawnLate;
    }
  }
  return state;
}

// Votes of the sold entries: weight^power with noise, normalised to 1. A sold entry of zero
// weight cannot be bet on and becomes absent.
void FillVotes(Pool& pool, const std::vector<double>& weight, double power, double even,
               Rng& rng) {
  // The first pass turns sold entries of zero weight absent and raises the rest to the power.
  double total = 0.0;
  int sold = 0;
  for (size_t c = 1; c < pool.state.size(); ++c) {
    if (pool.state[c] != EntryState::kSold) continue;
    if (weight[c] <= 0.0) {
      pool.state[c] = EntryState::kAbsent;
      continue;
    }
    pool.votes[c] = std::pow(weight[c], power);
    total += pool.votes[c];
    ++sold;
  }
  double noisy_total = 0.0;
  // Noise is drawn for every index, sold or not, so the number of random draws depends only on the
  // pool size.
  for (size_t c = 1; c < pool.state.size(); ++c) {
    const double noise = std::exp(kVoteNoise * rng.Normal());
    if (pool.state[c] != EntryState::kSold) continue;
    // Each entry gets its share of the weights mixed with an even share, times lognormal noise.
    // For example, even 0.02 over 100 sold entries turns a 0.01 share into 0.98 * 0.01 + 0.0002 =
    // 0.0100 before noise.
    pool.votes[c] = ((1.0 - even) * pool.votes[c] / total + even / sold) * noise;
    noisy_total += pool.votes[c];
  }
  // Entries that are not sold still hold 0, so dividing keeps them 0 while the sold votes sum to
  // 1.
  for (double& v : pool.votes) v = noisy_total > 0.0 ? v / noisy_total : 0.0;
}

}  // namespace

int EntryCount(Bet bet) { return kCounts[static_cast<size_t>(bet)]; }

double PayoutRate(double net, double winning_votes, int winners, double votes) {
  if (votes <= 0.0) return 0.0;
  if (winners <= 1) return net / votes;
  return 1.0 + (net - winning_votes) / (winners * votes);
}

// The 1e-7 keeps a rate like 3.2, which can compute as 31.999..., from flooring to 3.1. Odds never
// go below 1.0, that is 10 tenths.
int ToTenths(double rate) {
  const double tenths = std::floor(rate * 10.0 + 1e-7);
  if (tenths < 10.0) return 10;
  if (tenths > 1e9) return 1000000000;
  return static_cast<int>(tenths);
}

// Each horse gets three strengths in race order: the base, a second drifted by lognormal noise
// with sd 0.12, and a close drifted from the second by sd 0.05. Two normal draws are taken per
// horse.
std::array<std::vector<double>, 3> StageStrengths(const Race& race, Rng& rng) {
  std::array<std::vector<double>, 3> stages;
  for (const Horse& horse : race.horses) {
    const double first = horse.strength;
    const double second = first * std::exp(0.12 * rng.Normal());
    const double close = second * std::exp(0.05 * rng.Normal());
    stages[0].push_back(first);
    stages[1].push_back(second);
    stages[2].push_back(close);
  }
  return stages;
}

Book MakeBook(const Race& race, const std::vector<double>& strength, int stage, Rng& rng) {
  const int n = static_cast<int>(race.horses.size());
  Book book;
  book.registered = n;
  bool active[kMaxHorses + 1] = {};
  EntryState member[kMaxHorses + 1];
  std::fill(std::begin(member), std::end(member), EntryState::kAbsent);
  for (const Horse& horse : race.horses) {
    // A late-scratched horse counts as running only when stage is 1; at any other stage it is
    // withdrawn late.
    const bool runs =
        horse.scratch == Scratch::kNone || (horse.scratch == Scratch::kLate && stage == 1);
    active[horse.number] = runs;
    member[horse.number] = runs                               ? EntryState::kSold
                           : horse.scratch == Scratch::kEarly ? EntryState::kWithdrawnEarly
                                                              : EntryState::kWithdrawnLate;
    if (runs) ++book.starters;
  }
  // Place betting needs 5 starters: 4 or fewer pay no places, 5 to 7 pay two, 8 or more pay three.
  book.places_paid = book.starters <= 4 ? 0 : book.starters <= 7 ? 2 : 3;

  Harville model;
  ComputeHarville(strength, active, n, model);

  for (int b = 0; b < kBetCount; ++b) {
    Pool& pool = book.pools[static_cast<size_t>(b)];
    pool.net = kNet[b];
    // Each pool has count + 1 slots with index 0 unused, and every entry starts absent until a
    // section below sets its state.
    pool.state.assign(static_cast<size_t>(kCounts[b] + 1), EntryState::kAbsent);
    pool.votes.assign(static_cast<size_t>(kCounts[b] + 1), 0.0);
  }
  // One weight buffer serves every pool. fill reads whatever it holds, so each section must set it
  // before calling fill.
  std::vector<double> weight;
  auto pool_of = [&](Bet bet) -> Pool& { return book.pools[static_cast<size_t>(bet)]; };
  auto fill = [&](Bet bet) {
    FillVotes(pool_of(bet), weight, kPower[static_cast<size_t>(bet)],
              kEven[static_cast<size_t>(bet)], rng);
  };

  // Win and place.
  weight.assign(kMaxHorses + 1, 0.0);
  for (int h = 1; h <= kMaxHorses; ++h) {
    pool_of(Bet::kTan).state[h] = member[h];
    weight[h] = model.p[h];
  }
  fill(Bet::kTan);
  for (int h = 1; h <= kMaxHorses; ++h) {
    // When places_paid is 0 the whole place pool stays absent. Its weight is the chance of a
    // first-two or first-three finish, matching the places paid.
    pool_of(Bet::kFuku).state[h] = book.places_paid > 0 ? member[h] : EntryState::kAbsent;
    weight[h] = book.places_paid == 2 ? model.top2[h] : model.top3[h];
  }
  fill(Bet::kFuku);

  // Bracket quinella: a pair of different brackets is withdrawn only when a whole bracket is
  // out; a same-bracket pair needs two of its horses running.
  std::vector<int> members[kMaxBrackets + 1];
  for (const Horse& horse : race.horses) members[horse.bracket].push_back(horse.number);
  auto bracket_out = [&](int w, EntryState& mark) {
    bool out = true;
    for (int h : members[w]) {
      if (active[h]) out = false;
      if (member[h] == EntryState::kWithdrawnEarly) mark = EntryState::kWithdrawnEarly;
    }
    return out;
  };
  weight.assign(kWakuCount + 1, 0.0);
  for (int c = 1; c <= kWakuCount; ++c) {
    const Pair pair = WakuPair(c);
    EntryState& state = pool_of(Bet::kWaku).state[static_cast<size_t>(c)];
    const auto& mw = members[pair.first];
    const auto& mx = members[pair.second];
    EntryState mark = EntryState::kWithdrawnLate;
    if (pair.first == pair.second) {
      // A same-bracket pair needs at least two horses registered in the bracket; otherwise it
      // stays absent.
      if (mw.size() < 2) continue;
      int running = 0;
      for (int h : mw) running += active[h] ? 1 : 0;
      for (int h : mw) {
        if (member[h] == EntryState::kWithdrawnEarly) mark = EntryState::kWithdrawnEarly;
      }
      // For example, a bracket of three with one early scratch still has two runners and is sold.
      // With two scratched, one of them early, it shows "----".
      state = running >= 2 ? EntryState::kSold : mark;
      for (size_t a = 0; a < mw.size(); ++a) {
        for (size_t b = a + 1; b < mw.size(); ++b) weight[c] += model.quinella[mw[a]][mw[b]];
      }
      continue;
    }
    // A bracket with no registered horse leaves all its pairs absent.
    if (mw.empty() || mx.empty()) continue;
    const bool out_w = bracket_out(pair.first, mark);
    EntryState mark_x = EntryState::kWithdrawnLate;
    const bool out_x = bracket_out(pair.second, mark_x);
    if (out_w || out_x) {
      // A different-bracket pair is withdrawn early only when an out bracket had an early scratch.
      // A bracket that is out through late scratches alone gives "****".
      const bool early = (out_w && mark == EntryState::kWithdrawnEarly) ||
                         (out_x && mark_x == EntryState::kWithdrawnEarly);
      state = early ? EntryState::kWithdrawnEarly : EntryState::kWithdrawnLate;
      continue;
    }
    state = EntryState::kSold;
    // The weight sums the quinella chances of every cross pair; scratched horses contribute 0.
    for (int i : mw) {
      for (int j : mx) weight[c] += model.quinella[i][j];
    }
  }
  fill(Bet::kWaku);

  // Quinella and wide.
  weight.assign(kUmarenCount + 1, 0.0);
  std::vector<double> wide_weight(kUmarenCount + 1, 0.0);
  for (int c = 1; c <= kUmarenCount; ++c) {
    const Pair pair = UmarenPair(c);
    // Quinella and wide share the same state per pair but are filled from different weights.
    const EntryState state = Combine(member, {pair.first, pair.second});
    pool_of(Bet::kUmaren).state[static_cast<size_t>(c)] = state;
    pool_of(Bet::kWide).state[static_cast<size_t>(c)] = state;
    weight[c] = model.quinella[pair.first][pair.second];
    wide_weight[c] = model.wide[pair.first][pair.second];
  }
  fill(Bet::kUmaren);
  // The wide weights are swapped in after the quinella fill, because fill reads the shared buffer.
  weight = wide_weight;
  fill(Bet::kWide);

  // Exacta.
  weight.assign(kUmatanCount + 1, 0.0);
  for (int c = 1; c <= kUmatanCount; ++c) {
    const Pair pair = UmatanPair(c);
    pool_of(Bet::kUmatan).state[static_cast<size_t>(c)] =
        Combine(member, {pair.first, pair.second});
    weight[c] = model.exacta[pair.first][pair.second];
  }
  fill(Bet::kUmatan);

  // Trio.
  weight = model.trio;
  for (int c = 1; c <= kSRFCount; ++c) {
    const Triple t = SRFTriple(c);
    pool_of(Bet::kSRF).state[static_cast<size_t>(c)] =
        Combine(member, {t.first, t.second, t.third});
  }
  fill(Bet::kSRF);
  return book;
}

// Every sold entry first gets the single-winner rate. Place and wide are then overwritten with
// ranges, and popularity is ranked last.
Quotes QuoteBook(const Book& book, bool allow_huge_trio) {
  Quotes quotes;
  for (int b = 0; b < kBetCount; ++b) {
    const Bet bet = static_cast<Bet>(b);
    const Pool& pool = book.pool(bet);
    std::vector<Quote>& out = quotes.of(bet);
    out.assign(pool.state.size(), Quote{});
    const int cap = bet == Bet::kSRF && !allow_huge_trio ? kTrioCapUsual : kCap[b];
    for (size_t c = 1; c < pool.state.size(); ++c) {
      out[c].state = pool.state[c];
      if (pool.state[c] != EntryState::kSold) continue;
      out[c].low = std::min(cap, ToTenths(PayoutRate(pool.net, pool.votes[c], 1, pool.votes[c])));
      out[c].high = out[c].low;
    }
  }

  // Place: the range over the other horses that could place with this one.
  const Pool& fuku = book.pool(Bet::kFuku);
  const int k = book.places_paid;
  std::vector<double> sold;
  for (size_t h = 1; h < fuku.state.size(); ++h) {
    if (fuku.state[h] == EntryState::kSold) sold.push_back(fuku.votes[h]);
  }
  std::sort(sold.begin(), sold.end(), std::greater<>());
  for (size_t h = 1; h < fuku.state.size(); ++h) {
    if (fuku.state[h] != EntryState::kSold) continue;
    const double v = fuku.votes[h];
    std::vector<double> others = sold;
    // Removing one copy of v leaves the other horses, duplicates included; any equal value serves.
    others.erase(std::find(others.begin(), others.end(), v));
    // Low odds assume the k - 1 most backed other horses place alongside, high odds the k - 1
    // least backed. With k = 3, v = 0.1, others 0.3, 0.2, ..., 0.02, 0.01 and net 0.8, low is 1 +
    // 0.2 / 0.3 → 1.6 and high is 1 + 0.67 / 0.3 → 3.2.
    const size_t take = std::min(others.size(), static_cast<size_t>(k - 1));
    const double most = std::accumulate(others.begin(), others.begin() + take, v);
    const double least = std::accumulate(others.end() - take, others.end(), v);
    Quote& q = quotes.of(Bet::kFuku)[h];
    q.low = std::min(kCap[1], ToTenths(PayoutRate(fuku.net, most, k, v)));
    q.high = std::min(kCap[1], ToTenths(PayoutRate(fuku.net, least, k, v)));
  }

  // Wide: the three winning pairs are this one and the two it makes with the third horse.
  const Pool& wide = book.pool(Bet::kWide);
  auto wide_votes = [&](int i, int j) {
    const int c = UmarenIndexOf(std::min(i, j), std::max(i, j));
    return wide.state[static_cast<size_t>(c)] == EntryState::kSold
               ? wide.votes[static_cast<size_t>(c)]
               : 0.0;
  };
  for (int c = 1; c <= kUmarenCount; ++c) {
    if (wide.state[static_cast<size_t>(c)] != EntryState::kSold) continue;
    const Pair pair = UmarenPair(c);
    const double v = wide.votes[static_cast<size_t>(c)];
    double most = -1.0, least = 1e300;
    // Only horses sold in this book's win pool can be the third finisher that completes the wide
    // winners.
    for (int third = 1; third <= book.registered; ++third) {
      if (third == pair.first || third == pair.second) continue;
      if (book.pool(Bet::kTan).state[static_cast<size_t>(third)] != EntryState::kSold) continue;
      const double together = v + wide_votes(pair.first, third) + wide_votes(pair.second, third);
      most = std::max(most, together);
      least = std::min(least, together);
    }
    // With no eligible third horse the quote keeps its single-winner odds from the first pass.
    if (most < 0.0) continue;
    Quote& q = quotes.of(Bet::kWide)[static_cast<size_t>(c)];
    q.low = std::min(kCap[4], ToTenths(PayoutRate(wide.net, most, 3, v)));
    q.high = std::min(kCap[4], ToTenths(PayoutRate(wide.net, least, 3, v)));
  }
  RankPopularity(quotes, book);
  return quotes;
}

// Rank 1 goes to the lowest odds. Equal odds are split by more votes, then by lower index, so
// every sold entry gets a distinct rank. Entries that are not sold get 0.
void RankPopularity(Quotes& quotes, const Book& book) {
  for (int b = 0; b < kBetCount; ++b) {
    const Bet bet = static_cast<Bet>(b);
    std::vector<Quote>& q = quotes.of(bet);
    const Pool& pool = book.pool(bet);
    std::vector<size_t> order;
    for (size_t c = 1; c < q.size(); ++c) {
      q[c].popularity = 0;
      if (q[c].state == EntryState::kSold) order.push_back(c);
    }
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
      if (q[x].low != q[y].low) return q[x].low < q[y].low;
      if (pool.votes[x] != pool.votes[y]) return pool.votes[x] > pool.votes[y];
      return x < y;
    });
    for (size_t r = 0; r < order.size(); ++r) q[order[r]].popularity = static_cast<int>(r + 1);
  }
}

namespace {

// Sold entries of a bet type from the most popular on.
std::vector<size_t> ByPopularity(const std::vector<Quote>& q) {
  std::vector<size_t> order;
  for (size_t c = 1; c < q.size(); ++c) {
    if (q[c].state == EntryState::kSold) order.push_back(c);
  }
  std::sort(order.begin(), order.end(),
            [&](size_t x, size_t y) { return q[x].popularity < q[y].popularity; });
  return order;
}

}  // namespace

void ForceTies(Quotes& quotes, const Book& book, Rng& rng) {
  const std::vector<size_t> win = ByPopularity(quotes.of(Bet::kTan));
  // The random draws happen even when fewer than two horses are sold, so the sequence of draws
  // does not depend on field size.
  const int win_at = rng.Int(0, std::max(0, static_cast<int>(win.size()) - 2));
  const bool with_place = rng.Chance(0.5);
  if (win.size() >= 2) {
    const size_t a = win[static_cast<size_t>(win_at)], b = win[static_cast<size_t>(win_at) + 1];
    std::vector<Quote>& tan = quotes.of(Bet::kTan);
    // The two adjacent favourites are given equal win odds. With_place then also copies the place
    // low and raises the high so it is never below the low.
    tan[b].low = tan[b].high = tan[a].low;
    std::vector<Quote>& fuku = quotes.of(Bet::kFuku);
    if (with_place && fuku[a].state == EntryState::kSold && fuku[b].state == EntryState::kSold) {
      fuku[b].low = fuku[a].low;
      fuku[b].high = std::max(fuku[b].high, fuku[b].low);
    }
  }
  const std::vector<size_t> quinella = ByPopularity(quotes.of(Bet::kUmaren));
  // The forced quinella tie is kept among the 30 most popular combinations.
  const int limit = std::min(30, static_cast<int>(quinella.size()));
  const int quinella_at = rng.Int(0, std::max(0, limit - 2));
  if (quinella.size() >= 2) {
    std::vector<Quote>& q = quotes.of(Bet::kUmaren);
    const size_t a = quinella[static_cast<size_t>(quinella_at)];
    const size_t b = quinella[static_cast<size_t>(quinella_at) + 1];
    q[b].low = q[b].high = q[a].low;
  }
  // Ranks are recomputed because the copied odds change the order; equal odds are ranked by votes.
  RankPopularity(quotes, book);
}

void ForceHugeTrio(Quotes& quotes, const Book& book, Rng& rng) {
  std::vector<size_t> order = ByPopularity(quotes.of(Bet::kSRF));
  // Two to four values from 100000 to 400000 tenths (10000.0 to 40000.0), in steps of 10.
  const int count = std::min(static_cast<int>(order.size()), rng.Int(2, 4));
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(100000 + rng.Int(0, 30000) * 10);
  std::sort(values.begin(), values.end());
  std::vector<Quote>& q = quotes.of(Bet::kSRF);
  for (int i = 0; i < count; ++i) {
    // The longest combinations get the largest values, keeping their order.
    const size_t c = order[order.size() - static_cast<size_t>(count) + static_cast<size_t>(i)];
    // The sorted values go to the least popular entries in the same order. std::max keeps any odds
    // already higher.
    q[c].low = q[c].high = std::max(q[c].low, values[static_cast<size_t>(i)]);
  }
  RankPopularity(quotes, book);
}

}  // namespace torvane::daygen
