// CSV export of the snapshot table (分析表をＣＳＶﾌｧｲﾙに出力): the cell texts of StringGrid2 of the
// current race, one file per race in AppDir/"CSV".
//
// The file is CP932 with CR LF: the race heading as shown followed by "%2dR", then one line per
// table row (header row first), cells joined by ",". A cell holding a blank or another control
// byte, a double quote or a comma is enclosed in double quotes with its double quotes doubled;
// other cells, empty ones included, are written as they are. CP932 trail bytes never fall in
// those ranges, so the test is made byte by byte.
//
// The file is named after the trimmed heading + "%2dR" + ".CSV". The heading comes from the race
// data, so the name is made safe before it becomes a path: "/", "\" and control characters are
// replaced by "_", and a name that would read as "." or ".." is changed, so the file always lands
// inside the CSV folder. The folder is not created here (start-up creates only the data folder):
// a missing folder is an error and nothing is written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

inline constexpr std::string_view kCsvFolderName = "CSV";

// One cell as written to the file (CP932 in and out).
std::string CsvCell(std::string_view cell);

// The file's bytes: heading + "%2dR", then every row of the grid in order, each padded to the
// header row's column count, CR LF after every line.
std::string CsvText(const Grid& grid, std::string_view heading, int race_number);

// The file name (UTF-8): trimmed heading + "%2dR" + ".CSV", made safe as described above.
std::string CsvFileName(std::string_view heading, int race_number);

// A single path component made safe (UTF-8): "/", "\" and control characters become "_"; an
// empty name, "." and ".." become "_", "_." and "_.." respectively.
std::string SafeFileNameComponent(std::string_view name_utf8);

struct CsvExportResult {
  bool ok = false;
  std::filesystem::path path;  // the file written, or the one that could not be
  std::string error;           // UTF-8
};

// Writes the CSV file of the selected race: StringGrid2 of the model, the heading of the race
// (RaceHeading) and its race number (race key characters 15-16). Replaces a file of the same
// name; any failure leaves existing files as they were.
CsvExportResult WriteCsvFile(const RaceModel& model, const RaceContext& ctx,
                             const std::filesystem::path& app_dir);

}  // namespace torvane
