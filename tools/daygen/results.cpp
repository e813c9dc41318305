// Finishing order, dead heats and payoffs of a generated race.
#include "results.h"

#include <algorithm>
#include <set>

#include "racing/combinations.h"

namespace torvane::daygen {

Finish RunRace(const Race& race, const Book& close, bool dead_heat, Rng& rng) {
  Finish finish;
  // Index h holds horse h's place, so the vector has one slot past the largest horse number;
  // unsold horses keep 0.
  finish.place.assign(kMaxHorses + 1, 0);
  const Pool& win = close.pool(Bet::kTan);
  std::vector<int> left;
  // Only horses whose win entry is sold are drawn; a scratched horse never finishes.
  for (const Horse& horse : race.horses) {
    if (win.state[static_cast<size_t>(horse.number)] == EntryState::kSold)
      left.push_back(horse.number);
  }
  std::vector<int> order;
  // Draws without replacement, each pick weighted by the win votes of the horses still left.
  while (!left.empty()) {
    double total = 0.0;
    for (int h : left) total += win.votes[static_cast<size_t>(h)];
    double u = rng.Uniform() * total;
    // Defaults to the last horse so that rounding, which can leave u at or above zero after every
    // subtraction, still yields a pick.
    size_t pick = left.size() - 1;
    for (size_t i = 0; i < left.size(); ++i) {
      u -= win.votes[static_cast<size_t>(left[i])];
      if (u < 0.0) {
        pick = i;
        break;
      }
    }
    order.push_back(left[pick]);
    left.erase(left.begin() + static_cast<long>(pick));
  }
  for (size_t i = 0; i < order.size(); ++i)
    finish.place[static_cast<size_t>(order[i])] = static_cast<int>(i + 1);
  finish.orders.push_back(order);

  // Drawn whether or not there is a dead heat, so the stream consumed does not depend on the flag.
  const double u = rng.Uniform();
  if (dead_heat && order.size() >= 2) {
    // Chances are 20% for first, 30% for second and 50% for third; clamping keeps a two-horse race
    // at first.
    int tied = u < 0.2 ? 1 : u < 0.5 ? 2 : 3;  // the shared place
    tied = std::min(tied, static_cast<int>(order.size()) - 1);
    // The next finisher takes the shared place: with tied 2, order[2] gets place 2 like order[1],
    // and the second order lists the pair swapped.
    finish.place[static_cast<size_t>(order[static_cast<size_t>(tied)])] = tied;
    std::vector<int> other = order;
    std::swap(other[static_cast<size_t>(tied) - 1], other[static_cast<size_t>(tied)]);
    finish.orders.push_back(other);
  }
  return finish;
}

namespace {

// Winning entries of every bet type over all readings of the finish.
std::array<std::set<int>, kBetCount> WinningEntries(const Race& race, const Book& close,
                                                    const Finish& finish) {
  // Sets merge the entries won under every reading of a dead heat, so a combination is paid once.
  std::array<std::set<int>, kBetCount> won;
  auto add = [&](Bet bet, int c) {
    // Non-positive combination indices are skipped.
    if (c > 0) won[static_cast<size_t>(bet)].insert(c);
  };
  auto bracket = [&](int h) { return race.horses[static_cast<size_t>(h - 1)].bracket; };
  for (const std::vector<int>& o : finish.orders) {
    if (o.empty()) continue;
    add(Bet::kTan, o[0]);
    for (int i = 0; i < close.places_paid && i < static_cast<int>(o.size()); ++i) {
      add(Bet::kFuku, o[static_cast<size_t>(i)]);
    }
    if (o.size() >= 2) {
      add(Bet::kUmaren, UmarenIndexOf(std::min(o[0], o[1]), std::max(o[0], o[1])));
      add(Bet::kUmatan, UmatanIndexOf(o[0], o[1]));
      add(Bet::kWaku, WakuIndexOf(std::min(bracket(o[0]), bracket(o[1])),
                                  std::max(bracket(o[0]), bracket(o[1]))));
    }
    if (o.size() >= 3) {
      int t[3] = {o[0], o[1], o[2]};
      std::sort(t, t + 3);
      add(Bet::kSRF, SRFIndexOf(t[0], t[1], t[2]));
      // Wide pays each pair drawn from the first three finishers, so one order adds three entries.
      add(Bet::kWide, UmarenIndexOf(t[0], t[1]));
      add(Bet::kWide, UmarenIndexOf(t[0], t[2]));
      add(Bet::kWide, UmarenIndexOf(t[1], t[2]));
    }
  }
  return won;
}

// Turns a combination index back into the horse or bracket numbers it stands for.
Payoff Members(Bet bet, int c) {
  Payoff p;
  switch (bet) {
    case Bet::kTan:
    case Bet::kFuku:
      p.first = c;
      break;
    case Bet::kWaku: {
      const Pair w = WakuPair(c);
      p.first = w.first;
      p.second = w.second;
      break;
    }
    case Bet::kUmaren:
    case Bet::kWide: {
      const Pair q = UmarenPair(c);
      p.first = q.first;
      p.second = q.second;
      break;
    }
    case Bet::kUmatan: {
      const Pair e = UmatanPair(c);
      p.first = e.first;
      p.second = e.second;
      break;
    }
    case Bet::kSRF: {
      const Triple t = SRFTriple(c);
      p.first = t.first;
      p.second = t.second;
      p.third = t.third;
      break;
    }
  }
  return p;
}

}  // namespace

Payoffs PayOut(const Race& race, const Book& close, const Quotes& close_quotes,
               const Finish& finish) {
  Payoffs payoffs;
  const auto won = WinningEntries(race, close, finish);
  for (int b = 0; b < kBetCount; ++b) {
    const Bet bet = static_cast<Bet>(b);
    const Pool& pool = close.pool(bet);
    // First pass sums the votes and counts the sold winners; the second pass needs both totals
    // before any single rate.
    double together = 0.0;
    int winners = 0;
    for (int c : won[static_cast<size_t>(b)]) {
      // Winning entries that were not sold are left out of both passes; if none were sold, the bet
      // gets no payoff.
      if (pool.state[static_cast<size_t>(c)] != EntryState::kSold) continue;
      together += pool.votes[static_cast<size_t>(c)];
      ++winners;
    }
    std::vector<Payoff>& out = payoffs.bets[static_cast<size_t>(b)];
    for (int c : won[static_cast<size_t>(b)]) {
      if (pool.state[static_cast<size_t>(c)] != EntryState::kSold) continue;
      Payoff p = Members(bet, c);
      const double rate =
          PayoutRate(pool.net, together, winners, pool.votes[static_cast<size_t>(c)]);
      // Rounded to tenths and scaled by ten, giving yen per 100 yen staked.
      p.yen = ToTenths(rate) * 10;
      p.popularity = close_quotes.of(bet)[static_cast<size_t>(c)].popularity;
      out.push_back(p);
    }
    if (bet == Bet::kFuku) {  // place entries follow the finishing order
      // Stable sort keeps ascending horse number among horses that share a place.
      std::stable_sort(out.begin(), out.end(), [&](const Payoff& x, const Payoff& y) {
        return finish.place[static_cast<size_t>(x.first)] <
               finish.place[static_cast<size_t>(y.first)];
      });
    }
  }
  return payoffs;
}

}  // namespace torvane::daygen
