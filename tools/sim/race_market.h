// The market of one simulated race through its day: when sales start, when the odds of every bet
// type are announced (at one of two cadences) and how the horses' strengths drift between
// announcements, which horses are scratched when, and the result drawn from the closing market.
//
// The odds at each announcement come from daygen's market (Harville model, votes, takeouts) over
// strengths interpolated between daygen's three stages (first snapshot, about twenty minutes
// before post, the close) with a little noise of their own; the last announcement, at post time,
// is the close that the result and the payoffs are drawn from.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "meeting_calendar.h"
#include "race_card.h"

namespace torvane::sim {

// How often the odds are announced. Sparse: every 20-30 minutes from the morning, every 10-15 in
// the last hour and a half, the last at post (5 to 23 a race). Realistic: every 10 minutes
// (9-11) from the morning until an hour before post, then every 5 minutes until 30 minutes
// before, every 2 until 10 before, every minute, and the last at post. A race sold from the
// evening before has its opening announcement then, and the day's series from the morning.
enum class Cadence { kSparse, kRealistic };

struct RaceMarket {
  Minutes sales_start = 0;
  Minutes post = 0;
  Minutes results_out = 0;
  std::vector<Minutes> announced;                    // increasing; the last is post time
  std::vector<std::array<std::string, 5>> odds;      // O1..O5 lines of each announcement (empty
                                                     // for one not asked for, see SimulateRace)
  std::vector<int> withdrawn_from;  // by horse number - 1: first announcement showing the horse
                                    // withdrawn ("----" from 0 when it never ran, "****" from a
                                    // later one); -1 for a starter
  std::string ra;                   // final card, positions 3-11 as daygen leaves them
  std::vector<std::string> se;      // results of every horse: place, final odds and popularity
  std::string hr;                   // payoffs
};

// The race's market. `day_before_sales`: betting opens at 18:00 the day before (the special
// races of a Sunday) instead of 09:00 on the day. The sparse cadence gives the same market as it
// always has for the same day and race.
//
// `in_force_at`, when not empty, asks only for the announcements in force at those minutes (the
// newest at or before each) and the last one: the odds lines of the others stay empty, and the
// ones written are byte for byte those of the whole market (the books of the others, most of the
// work, are not made; every random draw is).
RaceMarket SimulateRace(const daygen::Day& day, const daygen::Race& race, bool day_before_sales,
                        Cadence cadence = Cadence::kSparse,
                        std::span<const Minutes> in_force_at = {});

// The index of the announcement in force at `at` (the newest at or before it); -1 before the
// first.
int AnnouncementAt(const RaceMarket& market, Minutes at);

// A record line with its data category (position 3) and creation date (positions 4-11) set.
std::string WithHead(std::string line, char category, const std::string& created_yyyymmdd);

}  // namespace torvane::sim
