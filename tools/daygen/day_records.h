// Stored record lines of a generated race: RA, SE, HR and O1 to O5, each exactly its stored
// width, CP932, without the line end.
#pragma once

#include <array>
#include <string>

#include "market.h"
#include "race_card.h"
#include "results.h"

namespace torvane::daygen {

// RA line, positions 3-11 "000000000".
std::string RaLine(const Day& day, const Race& race);

// SE line of a horse; with a finish, its final place, odds and popularity from the close.
std::string SeLine(const Day& day, const Race& race, const Horse& horse, const Finish* finish,
                   const Quotes* close);

// HR line (positions 3-11 "000000000").
std::string HrLine(const Day& day, const Race& race, const Book& close, const Payoffs& payoffs);

// O1..O5 lines of one snapshot (index 0 = O1), announced at `minutes` after midnight.
// `volume` scales the vote totals written at the end of each record.
std::array<std::string, 5> OddsLines(const Day& day, const Race& race, const Book& book,
                                     const Quotes& quotes, int minutes, double volume);

}  // namespace torvane::daygen
