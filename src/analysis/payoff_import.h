// Payoff import: final places, final odds and payoffs of the loaded day into the day data.
//
// Re-reads the day's RA and SE records, takes each horse's final place, popularity and odds, and,
// when the day's HR file exists, parses every race's payoffs. Run by every day load and after each
// results download.
#pragma once

#include "racing/day_data.h"
#include "racing/day_files.h"

namespace torvane {

struct PayoffImportResult {
  // The selected race got its payoffs for the first time: it should be selected again.
  bool new_selected_result = false;
};

// current_slot: the selected race (-1 when none). reread_records: false when the caller has just
// read the RA and SE records itself (the day load), so they are not read twice.
PayoffImportResult ImportPayoffs(DayData& day, const DayFilePaths& files, int current_slot,
                                 bool reread_records = true);

// Parses the payoff fields of one slot from its RawHR record (and marks the place horses' final
// places in RawSE with their place entry number).
void ParsePayoffs(DayData& day, int n);

}  // namespace torvane
