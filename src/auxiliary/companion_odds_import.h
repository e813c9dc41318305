// "時系列ｵｯｽﾞより取得": the two odds snapshots of every race of the loaded day taken from the
// companion odds viewer's time series instead of JV-Link.
//
// The companion keeps, per race and odds kind, every announced record in a file
// <folder>/yyyymmdd/vvkkddrr.jvO1 ... .jvO5. For each race slot and kind the record announced on
// the meeting day closest to the slot's planned time (GetTime1, GetTime2) becomes line 2i
// (first snapshot) or 2i + 1 (second) of the day's odds file of that kind; the counters of
// imported snapshots make the closing message. The reload that shows the new snapshots is the
// caller's.
//
// With a capture (acquire/odds_capture.h), every whole odds record of the companion files read
// goes to the odds archive as one batch from the companion import, each with its own announcement
// time, fetched at the import's now, whether or not the day files were written.
//
// Names of companion files come from the slot's raw RA record; a race whose date, venue,
// meeting, day or race number is not all digits is skipped, so day-file text never shapes a path.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/odds_capture.h"
#include "racing/day_data.h"

namespace torvane {

// The record of a companion file to take as snapshot `snapshot` (1 or 2) of a race: of the lines
// announced on the meeting day (characters 16-19 equal 28-31), the first one closest in time to
// planned_hhmm and less than 1000 minutes away; for snapshot 2 with a planned time of 0000 (or
// blank), the last line announced before post_hhmm (text comparison of characters 32-35) instead,
// when there is one. Lines that are not a whole record of odds kind `kind` (1..5: characters 1-2
// "O1" ..., at least the kind's stored width; a torn last line is not) are passed over. nullopt:
// no line qualifies. The record is written into the day file cut to its width.
std::optional<size_t> ChooseCompanionRecord(std::span<const std::string> lines, int kind,
                                            int snapshot, std::string_view planned_hhmm,
                                            std::string_view post_hhmm);

// The companion file of slot `slot` and kind k, from RawRA: folder/yyyymmdd/vvkkddrr.jvOk;
// nullopt when the slot's fields are not all digits (no race, or a damaged record).
std::optional<std::filesystem::path> CompanionFile(const std::filesystem::path& folder,
                                                   const DayData& day, int slot, int kind);

// Imported snapshots by kind (1..5) and snapshot (1..2); index 0 unused.
using CompanionCounts = std::array<std::array<int, 3>, 6>;

// The closing information box: "<c11>ﾚｰｽ分の単複枠1回目ｵｯｽﾞ、..." in five CR LF lines and
// "を取りこみました。" (CP932).
std::string CompanionImportMessage(const CompanionCounts& counts);

struct CompanionImportRequest {
  const DayData* day = nullptr;
  std::string day_entry;            // the loaded day (CP932); empty when none is loaded
  std::filesystem::path app_dir;
  std::filesystem::path data_dir;   // the application folder's "Data"
  std::string folder_setting;       // Dir/jikeiretu (CP932); empty when the key is missing
  OddsCapture* capture = nullptr;   // the odds archive's capture; null: none
};

enum class CompanionImportStatus {
  Imported,        // the files were looked at; message holds the counters
  FolderNotChosen,  // message: "時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。"
  NoDayLoaded,      // message: "ｵｯｽﾞを読み込みたい当日の開催日ﾃﾞｰﾀを読み込んでください。"
};

struct CompanionImportOutcome {
  CompanionImportStatus status = CompanionImportStatus::Imported;
  std::string message;  // CP932: the information box
  CompanionCounts counts{};
  std::vector<std::string> file_errors;  // day odds files not read or written (UTF-8)
  std::string archive_error;  // CP932: the odds archive's write failure to show; empty: none
};

// The whole menu command short of the reload. The folder is "not chosen" when the setting is
// missing, blank or names the application folder itself. The day's odds files are read once per
// kind and written (atomically) once; a snapshot counts only when its file was written. A day
// odds file that is missing or cannot be read is reported and left alone.
CompanionImportOutcome ImportCompanionOdds(const CompanionImportRequest& request);

}  // namespace torvane
