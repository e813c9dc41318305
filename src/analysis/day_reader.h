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

// Fills the odds buffers of both snapshots of odds kind k (1..5) and of slots first .. last - 1
// from the lines of its file (SplitLineViews; none when the file is missing): record 2n (first
// snapshot) and 2n + 1 (second) of slot n, each kept only when its venue code and race number
// equal the slot's; every other odds buffer of those slots and the kind is blanked. Reads RawRA
// and writes only those buffers.
void ReadOddsRecords(DayData& day, const std::vector<std::string_view>& lines, int k,
                     int first = 0, int last = kSlotCount);

// KekkaRank, KekkaNinki and KekkaTanOz of every present slot from its SE records.
void ReadFinalResults(DayData& day);
// The same for slot n alone: reads its RA and SE records, writes only those fields of its slot.
void ReadFinalResult(DayData& day, int n);

}  // namespace torvane
