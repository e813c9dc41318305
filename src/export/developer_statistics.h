// The developer statistics of wide payoffs against the wide odds ("統計書込", "統計計算",
// "統計コース別", "統計条件別", "統計頭数別"), in AppDir/"HPupload".
//
// "統計書込" writes the source file tokei.txt: one fixed-position line per race of every stored day
// after 2004 (see StatisticsLine). The other commands read it back and class each of a line's three
// wide payoffs (1,2着 / 1,3着 / 2,3着) by r = payout / (lower odds x 100) into eight classes, written
// as each class's share of the counted payoffs: over all races (tokeiWid1.txt), and per course
// (tokeiWid1CC.txt), per race condition (tokeiWid1JO.txt) and per number of horses
// (tokeiWid1TO.txt), each group headed by "《key》" and its race count "%3dレース".
//
// Groups: course = the track type's first character + the distance + "m" ("芝1600m"), ordered by
// track text then distance; condition = the race-type code and the youngest-age condition code
// (positions 179-183), shown as the race-type code, a blank and the condition text without its
// padding ("13 500万円下"), ordered by the codes; horses = "%2d頭", ascending.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "racing/day_data.h"

namespace torvane {

// The line of tokei.txt for slot n of the loaded day (CP932, 183 bytes), or nullopt when the race
// is not written: race number not positive, or no wide payoff with a popularity of at least 1.
//   1-8 date, 9-12 venue name, 13-14 race number, "R ", 17-18 horses, "頭 ", 22-23 track type,
//   24-27 distance, "m ", "単 ", 33-52 win odds of the three favourites ("%6.1f" each, one blank
//   between), " 結果:", then the three wide payoffs (combination, lower and upper odds "%7.1f",
//   payout "%7d円", popularity "%2d人"), the first two followed by " 結果:", and 179-183 the
//   race-type code and the youngest-age condition code.
// A popularity above 99 is written 99 so that every field keeps its position.
std::optional<std::string> StatisticsLine(const DayData& day, int slot);

// The lines of the first race_count slots of a loaded day, in race-list order.
std::vector<std::string> DayStatisticsLines(const DayData& day, int race_count);

// Whether a day entry ("yyyy年mm月dd日", CP932) takes part: its year (first four bytes) is after 2004.
bool StatisticsIncludesDay(std::string_view day_entry);

// The eight classes of r, from "　30%超減:" to "　30%超増:".
inline constexpr int kRatioClassCount = 8;
int RatioClassOf(double ratio);
std::string_view RatioClassText(int ratio_class);

// Counts per wide payoff (1,2着 / 1,3着 / 2,3着) and class.
struct RatioCounts {
  std::array<std::array<int, kRatioClassCount>, 3> counts{};
  std::array<int, 3> counted{};  // payoffs with a payout >= 1 and lower odds > 0
  int races = 0;                 // lines added
  void Add(std::string_view tokei_line);
};

// The three blocks: "【1,2着】" then one line per class, class text + "%5.1f％" of its share.
std::vector<std::string> RatioLines(const RatioCounts& counts);

enum class StatisticsGrouping { Course, Condition, Horses };

// tokeiWid1.txt from the lines of tokei.txt.
std::vector<std::string> WideRatioLines(const std::vector<std::string>& tokei);
// tokeiWid1CC / JO / TO.txt: per group "《key》%3dレース" then its RatioLines.
std::vector<std::string> GroupedRatioLines(const std::vector<std::string>& tokei,
                                           StatisticsGrouping grouping);

struct StatisticsFileResult {
  bool ok = false;
  std::filesystem::path path;  // the file written (or that could not be)
  std::string error;           // UTF-8 message for the user
};

// Writes tokei.txt (the folder created when missing).
StatisticsFileResult WriteStatisticsSource(const std::filesystem::path& app_dir,
                                           const std::vector<std::string>& lines);
// Reads tokei.txt and writes tokeiWid1.txt; a missing tokei.txt is refused with a message.
StatisticsFileResult WriteWideRatioFile(const std::filesystem::path& app_dir);
// The same for the grouped files.
StatisticsFileResult WriteGroupedRatioFile(const std::filesystem::path& app_dir,
                                           StatisticsGrouping grouping);
// The message of the missing source file (UTF-8).
std::string MissingStatisticsSourceMessage();

}  // namespace torvane
