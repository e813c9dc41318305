// Scoring tickets against a race's payoffs, as JRA pays them: 100 yen a ticket; a ticket on the
// combination of a listed payoff gets it, and one matching several listed payoffs (a dead heat
// lists each) gets each of them; a ticket naming a horse the HR record marks as refunded
// (返還馬番, a horse withdrawn or scratched) gets its stake back, whatever the payoffs list.
#pragma once

#include <bitset>
#include <vector>

#include "backtest/signal_tickets.h"
#include "racing/day_data.h"

namespace torvane {

inline constexpr int kTicketStake = 100;

struct PayoffEntry {
  Ticket combination;
  int yen = 0;  // per 100 yen
};

// The payoffs of one race that the signals' bet types can win.
struct RacePayoffs {
  std::vector<PayoffEntry> entries;
  std::bitset<kMaxHorses + 1> refunded;  // by horse number
};

// The payoffs of slot n of the loaded day: the win, place, quinella and trio entries of its parsed
// HR record with a payout, and the refunded horses of the record's 返還馬番 field (28 flags from
// position 59, "1" for a refunded horse number).
RacePayoffs PayoffsOfRace(const DayData& day, int n);

// Whether the race has its payoffs: an HR record was imported and it lists a win payout.
bool HasPayoffs(const DayData& day, int n);

struct TicketScore {
  int payoff = 0;         // yen returned for the 100-yen ticket: 0 for a miss
  bool refunded = false;  // the stake came back
  bool hit() const { return payoff > 0 && !refunded; }
};
TicketScore ScoreTicket(const RacePayoffs& payoffs, const Ticket& ticket);

}  // namespace torvane
