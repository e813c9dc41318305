/*
 * Turns the snapshot table of the current race into CSV bytes and a file name, and writes the file
 * into the CSV folder of the application directory. CsvCell quotes single cells, CsvText builds
 * the heading line and the rows from them, and CsvFileName turns the heading into a safe UTF-8
 * name. WriteCsvFile ties these together: it reads the heading and race number from the race,
 * checks that the folder exists, then writes the text through WriteFileAtomic.
 */
#include "export/csv_export.h"

#include <system_error>

#include "analysis/race_header.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

inline constexpr char kSnapshotGrid[] = "StringGrid2";

bool NeedsQuotes(std::string_view cell) {
  for (char ch : cell) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes are compared as unsigned, so the space and control range never takes CP932 bytes of
    // 0x80 and above.
    if (b <= 0x20 || b == 0x7F || ch == '"' || ch == ',') return true;
  }
  return false;
}

std::string RaceNumberText(int race_number) { return Format("%2dR", race_number); }

}  // namespace

std::string CsvCell(std::string_view cell) {
  if (!NeedsQuotes(cell)) return std::string(cell);
  std::string out = "\"";
  for (char ch : cell) {
    // Each double quote is doubled inside the quotes: a"b becomes "a""b".
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

std::string CsvText(const Grid& grid, std::string_view heading, int race_number) {
  std::string out(heading);
  out += RaceNumberText(race_number);
  out += "\r\n";
  // The header row's width sets the column count: with three header columns a row holding only "x"
  // is written as "x,,", while a longer row keeps all its cells.
  const size_t columns = grid.empty() ? 0 : grid[0].size();
  for (const std::vector<std::string>& row : grid) {
    const size_t cells = row.size() > columns ? row.size() : columns;
    for (size_t col = 0; col < cells; ++col) {
      if (col > 0) out += ',';
      if (col < row.size()) out += CsvCell(row[col]);
    }
    out += "\r\n";
  }
  return out;
}

std::string SafeFileNameComponent(std::string_view name_utf8) {
  std::string out;
  out.reserve(name_utf8.size());
  for (char ch : name_utf8) {
    const auto b = static_cast<unsigned char>(ch);
    out += (ch == '/' || ch == '\\' || b < 0x20 || b == 0x7F) ? '_' : ch;
  }
  // An underscore in front turns an empty name into "_" and "." or ".." into "_." or "_..", so the
  // name cannot leave the folder.
  if (out.empty() || out == "." || out == "..") out.insert(0, "_");
  return out;
}

std::string CsvFileName(std::string_view heading, int race_number) {
  std::string name_cp932(TrimBlanks(heading));
  name_cp932 += RaceNumberText(race_number);
  name_cp932 += ".CSV";
  // Convert first: in CP932 the byte of "\" can be the second byte of a double-byte character.
  return SafeFileNameComponent(Cp932ToUtf8Lossy(name_cp932));
}

CsvExportResult WriteCsvFile(const RaceModel& model, const RaceContext& ctx,
                             const std::filesystem::path& app_dir) {
  const RaceSlot& race = ctx.race();
  const std::string heading = RaceHeading(race);
  const int race_number = static_cast<int>(ReadIntAt(race.RaceKey.view(), 15, 2));
  const std::filesystem::path folder = app_dir / kCsvFolderName;

  CsvExportResult r;
  r.path = folder / PathFromUtf8(CsvFileName(heading, race_number));
  std::error_code ec;
  // With an error code the check does not throw; a folder that cannot be checked is treated like a
  // missing one and nothing is written.
  if (!std::filesystem::is_directory(folder, ec)) {
    r.error = "CSVフォルダがありません：" + Utf8Path(folder);
    return r;
  }
  // Without the snapshot grid the file holds only the heading line.
  static const Grid kNoGrid;
  const Grid* grid = model.FindGrid(kSnapshotGrid);
  std::string error;
  if (!WriteFileAtomic(r.path, CsvText(grid ? *grid : kNoGrid, heading, race_number), &error)) {
    r.error = "CSVファイルを書き込めません：" + error;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace torvane
