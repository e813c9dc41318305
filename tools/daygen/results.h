// Results of a generated race: the finishing order drawn from the closing market, an optional
// dead heat, and the payoffs of every bet type computed from the closing votes.
#pragma once

#include <string>
#include <vector>

#include "market.h"
#include "race_card.h"
#include "rng.h"

namespace torvane::daygen {

struct Finish {
  std::vector<int> place;                // by horse number (index h); 0 = did not run
  std::vector<std::vector<int>> orders;  // horse numbers from first on, one order per way the
                                         // dead heat can be read (one order without a dead heat)
};

// Draws the finishing order (each next horse by its share of the closing win probabilities of
// those left). With dead_heat, two neighbouring horses at first, second or third share a place.
Finish RunRace(const Race& race, const Book& close, bool dead_heat, Rng& rng);

struct Payoff {
  int first = 0, second = 0, third = 0;  // horse or bracket numbers (0 when unused)
  int yen = 0;                           // per 100 yen
  int popularity = 0;
};

struct Payoffs {
  std::array<std::vector<Payoff>, kBetCount> bets;  // entries in record order
  const std::vector<Payoff>& of(Bet bet) const { return bets[static_cast<size_t>(bet)]; }
};

// Payoffs of every bet type: the winning entries of each bet share the rest of the net pool.
Payoffs PayOut(const Race& race, const Book& close, const Quotes& close_quotes,
               const Finish& finish);

}  // namespace torvane::daygen
