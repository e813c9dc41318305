// CSV export of the snapshot table: the quoting rule, the heading line, the file name (trimmed,
// and kept inside the CSV folder whatever the heading holds), overwriting, and a missing folder.
#include "export/csv_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/race_header.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "simulation/trio_race.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Every entry under dir is listed recursively as a relative generic path and sorted, so sizes and
// emptiness can be compared.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// Cells that contain a blank, comma, quote or tab, or that end in a blank, are quoted, with inner
// quotes doubled; digits and empty cells are written as they are.
TEST(CsvExportTest, CellsAreQuotedOnlyWhenNeeded) {
  struct Case {
    std::string cell, written;
  } cases[] = {
      {"", ""},
      {"01", "01"},
      {"Deep Impact", "\"Deep Impact\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"tab\there", "\"tab\there\""},
      {"end ", "\"end \""},
      // Full-width blanks are not blanks; "ソ" and "表" carry 0x5C as their second byte.
      {std::string(CP932("バッジテイラー　　")), std::string(CP932("バッジテイラー　　"))},
      {std::string(CP932("ソ表")), std::string(CP932("ソ表"))},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvCell(c.cell), c.written) << c.cell;
}

TEST(CsvExportTest, HeadingLineThenEveryRow) {
  const Grid grid = {
      {std::string(CP932("枠")), std::string(CP932("馬")), std::string(CP932("馬名")), "", ""},
      {"1", "01", "Deep Impact", "", ""},
      {"2", "02", std::string(CP932("ホース")), "", ""},
  };
  const std::string heading = std::string(CP932("2015年 6月 7日函館 3回 4日")) + "  ";
  // The race number is right-aligned in two characters (" 5R" against "12R"), and every line ends
  // in CRLF.
  EXPECT_EQ(CsvText(grid, heading, 5), heading + " 5R\r\n" + std::string(CP932("枠,馬,馬名,,")) +
                                           "\r\n" + "1,01,\"Deep Impact\",,\r\n" + "2,02," +
                                           std::string(CP932("ホース")) + ",,\r\n");
  // A short row is padded to the header's columns.
  EXPECT_EQ(CsvText({{"a", "b", "c"}, {"x"}}, "H", 12), "H12R\r\na,b,c\r\nx,,\r\n");
}

TEST(CsvExportTest, FileNameIsTrimmedAndStaysInTheFolder) {
  struct Case {
    std::string heading_utf8;
    int race;
    std::string name;
  } cases[] = {
      {"2015年 6月 7日函館 3回 4日", 11, "2015年 6月 7日函館 3回 4日11R.CSV"},
      {"2015年 6月 7日函館 3回 4日   ", 1, "2015年 6月 7日函館 3回 4日 1R.CSV"},  // trailing blanks
      {"  lead", 3, "lead 3R.CSV"},
      {"../../etc/x", 9, ".._.._etc_x 9R.CSV"},
      {"a\\b", 10, "a_b10R.CSV"},
      {"ソ表", 2, "ソ表 2R.CSV"},  // 0x5C second bytes are not separators
  };
  // The heading is trimmed at both ends, the race number takes two characters, and ".CSV" is
  // appended; slashes and backslashes become "_".
  for (const Case& c : cases)
    EXPECT_EQ(CsvFileName(Utf8ToCp932Lossy(c.heading_utf8), c.race), c.name) << c.heading_utf8;

  struct Component {
    std::string in, out;
  } components[] = {
      {".", "_."}, {"..", "_.."}, {"", "_"}, {"...", "..."}, {"a/b", "a_b"}, {"nul\x01", "nul_"},
  };
  // ".", ".." and the empty name get a leading "_", "..." stays as it is, and control characters
  // become "_".
  for (const Component& c : components) EXPECT_EQ(SafeFileNameComponent(c.in), c.out) << c.in;
}

struct CsvRace {
  test::TempDir app;
  fs::path folder = app.path() / "CSV";
  test::TrioRace t{6, "2015060702030411"};  // 函館, meeting 3, day 4, race 11

  CsvRace() {
    t.model.GridNamed("StringGrid2") = {{std::string(CP932("枠")), std::string(CP932("馬名")), ""},
                                        {"1", "First Horse", ""}};
  }
  // The file goes to the CSV folder under the app path, which must already exist.
  CsvExportResult Write() { return WriteCsvFile(t.model, t.Context(), app.path()); }
};

TEST(CsvExportTest, WritesAndOverwritesTheRacesFile) {
  CsvRace r;
  fs::create_directory(r.folder);
  CsvExportResult first = r.Write();
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.path, r.folder / PathFromUtf8("2015年 6月 7日函館 3回 4日11R.CSV"));
  const std::string heading = RaceHeading(r.t.race());
  EXPECT_EQ(ReadFileBytes(first.path),
            heading + "11R\r\n" + std::string(CP932("枠,馬名,")) + "\r\n1,\"First Horse\",\r\n");

  // Changing one cell and writing again must replace the file, not add a second one.
  r.t.model.GridNamed("StringGrid2")[1][1] = "Second";
  CsvExportResult second = r.Write();
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(second.path, first.path);
  EXPECT_EQ(ReadFileBytes(second.path),
            heading + "11R\r\n" + std::string(CP932("枠,馬名,")) + "\r\n1,Second,\r\n");
  EXPECT_EQ(Listing(r.app.path()).size(), 2u);  // the folder and one file
}

TEST(CsvExportTest, MissingFolderIsAnErrorAndWritesNothing) {
  CsvRace r;
  CsvExportResult result = r.Write();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("CSV"), std::string::npos) << result.error;
  // A missing CSV folder fails the write rather than creating it.
  EXPECT_TRUE(Listing(r.app.path()).empty());  // the folder is not created
}

TEST(CsvExportTest, HeadingFromTheRaceKeyCannotLeaveTheFolder) {
  CsvRace r;
  fs::create_directory(r.folder);
  r.t.race().RaceKey = "../.0607/\\030411";  // a corrupt key whose heading holds path steps
  CsvExportResult result = r.Write();
  ASSERT_TRUE(result.ok) << result.error;
  // Whatever path steps the heading holds, the file lands directly in the CSV folder.
  EXPECT_EQ(result.path.parent_path(), r.folder);
  EXPECT_TRUE(fs::is_regular_file(result.path));
  EXPECT_EQ(Listing(r.app.path()).size(), 2u);
}

}  // namespace
}  // namespace torvane
