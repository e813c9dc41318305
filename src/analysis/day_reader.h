// Reading a day's files into the raw record buffers of the day data.
//
// Day files are read whole and split into lines; each line stands for one fixed-size record and is
// cut or padded to its kind's width. For files whose every line has its width this is the same as
// addressing fixed-size records by number, and a damaged file (short, long or missing lines)
// shifts nothing: a missing record reads as blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "racing/day_data.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"

namespace torvane {

enum class MissingSeFile { StopReading, Skip };

struct RaceRecordsRead {
  int slots = 0;                       // race slots filled
  bool se_file_missing = false;        // reading stopped at a race whose SE file is missing
  std::vector<std::string> race_list;  // one entry per slot (CP932)
};

// Fills RawRA (dense slots in file order, blank and "0000" years skipped, at most 36) and, per
// race, RawSE from the venue's SE file: line (race - 1) * 18 + j for j = 0 .. registered - 1.
RaceRecordsRead ReadRaceRecords(DayData& day, const DayFilePaths& files,
                                const std::vector<std::string_view>& ra_lines,
                                MissingSeFile missing_se);

// The race-list entry of an RA record: venue label, meeting "回 ", day "日", race "R".
std::string RaceListEntry(std::string_view ra_record);

// Fills the odds buffers of both snapshots from the odds files that exist: record 2n (first
// snapshot) and 2n + 1 (second) of slot n, each kept only when its venue code and race number
// equal the slot's. Every other odds buffer of both snapshots is blanked.
void ReadOddsFiles(DayData& day, const DayFilePaths& files);
// The same for odds kind k (1..5) alone: reads RawRA and writes only the kind's odds buffers.
void ReadOddsFile(DayData& day, const DayFilePaths& files, int k);

// KekkaRank, KekkaNinki and KekkaTanOz of every present slot from its SE records.
void ReadFinalResults(DayData& day);

}  // namespace torvane
