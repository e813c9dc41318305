// The market of one simulated race through its day: when sales start, when the odds of every bet
// type are announced and how the horses' strengths drift between announcements, which horses are
// scratched when, and the result drawn from the closing market.
//
// The odds at each announcement come from daygen's market (Harville model, votes, takeouts) over
// strengths interpolated between daygen's three stages (first snapshot, about twenty minutes
// before post, the close) with a little noise of their own; the last announcement, at post time,
// is the close that the result and the payoffs are drawn from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "meeting_calendar.h"
#include "race_card.h"

namespace torvane::sim {

struct RaceMarket {
  Minutes sales_start = 0;
  Minutes post = 0;
  Minutes results_out = 0;
  std::vector<Minutes> announced;                    // increasing; the last is post time
  std::vector<std::array<std::string, 5>> odds;      // O1..O5 lines of each announcement
  std::vector<int> withdrawn_from;  // by horse number - 1: first announcement showing the horse
                                    // withdrawn ("----" from 0 when it never ran, "****" from a
                                    // later one); -1 for a starter
  std::string ra;                   // final card, positions 3-11 as daygen leaves them
  std::vector<std::string> se;      // results of every horse: place, final odds and popularity
  std::string hr;                   // payoffs
};

// The race's market. `day_before_sales`: betting opens at 18:00 the day before (the special
// races of a Sunday) instead of 09:00 on the day.
RaceMarket SimulateRace(const daygen::Day& day, const daygen::Race& race, bool day_before_sales);

// A record line with its data category (position 3) and creation date (positions 4-11) set.
std::string WithHead(std::string line, char category, const std::string& created_yyyymmdd);

}  // namespace torvane::sim
