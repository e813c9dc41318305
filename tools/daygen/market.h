// The betting market of a generated race: horse strengths give finishing probabilities (Harville
// model for pairs and triples), the probabilities give each bet type's share of votes, and the
// votes with the bet type's takeout give the odds, the place and wide ranges and the payoffs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "race_card.h"
#include "rng.h"

namespace torvane::daygen {

// State of one entry (horse or combination) of a pool.
enum class EntryState : uint8_t {
  kAbsent,          // no such entry in this race: the field stays blank
  kSold,            // odds quoted
  kWithdrawnEarly,  // a member was scratched before the first snapshot: "----"
  kWithdrawnLate,   // a member was scratched after it: "****"
};

enum class Bet { kTan, kFuku, kWaku, kUmaren, kWide, kUmatan, kSRF };
inline constexpr int kBetCount = 7;

// Entries of each bet type (index 0 unused; entries count from 1 in the combination order).
int EntryCount(Bet bet);

struct Pool {
  double net = 0.8;               // share of the pool paid back (1 - takeout)
  std::vector<EntryState> state;  // [1..EntryCount]
  std::vector<double> votes;      // share of the pool; sums to 1 over the sold entries
};

// The market at one moment: stage 1 = first snapshot, 2 = second snapshot, 3 = the close.
struct Book {
  int registered = 0;
  int starters = 0;
  int places_paid = 0;  // 0 when place betting is not sold (four starters or fewer), else 2 or 3
  std::array<Pool, kBetCount> pools;
  const Pool& pool(Bet bet) const { return pools[static_cast<size_t>(bet)]; }
};

// Strength of every horse at the three stages (index h - 1): the first snapshot, a drift to the
// second, a smaller drift to the close.
std::array<std::vector<double>, 3> StageStrengths(const Race& race, Rng& rng);

// The market of a race at a stage (1..3) from the strengths of that stage.
Book MakeBook(const Race& race, const std::vector<double>& strength, int stage, Rng& rng);

// Pay-back per unit staked on an entry with the given votes, when `winners` entries win with
// `winning_votes` votes together: the returned stakes plus an equal share of the rest of the net
// pool per winning entry. Below 1.0 when the winners hold more than the net pool.
double PayoutRate(double net, double winning_votes, int winners, double votes);

// Tenths of a unit, rounded down, at least 10 (the minimum odds 1.0).
int ToTenths(double rate);

// Quoted odds of one entry, in tenths. `high` is used by place and wide.
struct Quote {
  EntryState state = EntryState::kAbsent;
  int low = 0;
  int high = 0;
  int popularity = 0;
};

struct Quotes {
  std::array<std::vector<Quote>, kBetCount> bets;  // [bet][1..EntryCount]
  std::vector<Quote>& of(Bet bet) { return bets[static_cast<size_t>(bet)]; }
  const std::vector<Quote>& of(Bet bet) const { return bets[static_cast<size_t>(bet)]; }
};

// Odds of every entry of a book, capped at what the record fields hold; trio odds stop at
// 9999.9 unless allow_huge_trio. Popularity is ranked.
Quotes QuoteBook(const Book& book, bool allow_huge_trio);

// Makes two horses of neighbouring win odds equal (and, half the time, their low place odds
// too) and two quinella combinations of neighbouring odds equal; ranks popularity again.
void ForceTies(Quotes& quotes, const Book& book, Rng& rng);

// Raises a few of the longest trio odds to 10000.0 or more; ranks popularity again.
void ForceHugeTrio(Quotes& quotes, const Book& book, Rng& rng);

// Popularity of the sold entries of every bet type: by odds (low end), then by votes.
void RankPopularity(Quotes& quotes, const Book& book);

}  // namespace torvane::daygen
