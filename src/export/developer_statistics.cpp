/*
 * Builds tokei.txt lines from a loaded day's race slots and turns that file back into tables of
 * wide payoff ratios. StatisticsLine writes fixed-position fields, and RatioCounts::Add and KeyOf
 * read them back through the 1-based constants below, so the writer and the readers must change
 * together. WriteStatisticsSource stores the lines. WriteOutput reads tokei.txt back through
 * ReadSource and hands it to a line maker: WideRatioLines for the overall file, or
 * GroupedRatioLines, which keys each line by course, condition or horses in a std::map and counts
 * each group with RatioCounts.
 */
#include "export/developer_statistics.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

#include "export/developer_paths.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// Positions of tokei.txt (1-based).
constexpr int kHorsesPos = 17, kHorsesLen = 2;
constexpr int kTrackPos = 22, kTrackLen = 2;
constexpr int kDistancePos = 24, kDistanceLen = 4;
// A wide payoff block is 36 bytes (label 5, blank, odds 7, blank, odds 7, blank, payout 7, 円 2,
// blank, popularity 2, 人 2), followed by the 6 bytes of " 結果:". So the second block starts at 59 +
// 42 = 101 and the third at 143, and within a block the lower odds sit at offset 6 and the payout
// at offset 22.
constexpr int kWidePos = 59, kWideStep = 42;
constexpr int kLowerOddsOffset = 6, kOddsLen = 7;
constexpr int kPayoutOffset = 22, kPayoutLen = 7;
constexpr int kConditionPos = 179, kConditionLen = 5;

constexpr int kLastStatisticsYear = 2004;  // days of this year and earlier are left out

// The field is seven characters either way, so odds that are zero or negative become blanks and
// the following fields keep their positions; ReadNumber later reads those blanks back as 0, and
// Add skips them.
std::string OddsText(double low_or_high) {
  return low_or_high > 0.0 ? Format("%7.1f", low_or_high) : std::string(7, ' ');
}

// Snapshot 2's value when positive, otherwise snapshot 1's; 0 when neither.
double WideOdds(const double (&odds)[kSnapshots + 1][kUmarenCount + 1], int index) {
  // An index outside 1..kUmarenCount reads no array and gives 0, so the odds field becomes blanks.
  if (index < 1 || index > kUmarenCount) return 0.0;
  if (odds[2][index] > 0.0) return odds[2][index];
  if (odds[1][index] > 0.0) return odds[1][index];
  return 0.0;
}

// The win odds of the horse of win popularity `rank`: snapshot 2 when it ranks a horse there.
std::string FavouriteOdds(const RaceSlot& race, const RaceAnalysis& a, int rank) {
  // Snapshot 2 is tried first, and snapshot 1 decides only when snapshot 2 ranks no valid horse at
  // this rank. Once a valid horse is found its odds are used even when they are zero, which gives
  // blanks rather than a fall back to snapshot 1.
  for (int s : {2, 1}) {
    const int h = a.TanNinkiJun[s][rank];
    if (h < 1 || h > kMaxHorses) continue;
    const double odds = race.TanOz[s][h];
    return odds > 0.0 ? Format("%6.1f", odds) : std::string(6, ' ');
  }
  return std::string(6, ' ');
}

// The label is forced to five bytes, and the payout and popularity are clamped to their widths of
// 7 and 2 digits, so each block is 36 bytes whatever the data; a popularity of 120, for example,
// prints 99.
std::string WidePayoffText(const RaceSlot& race, int k) {
  const std::string label = FitWidth(race.HaraiWideKumi[k].view(), 5);
  const int index = UmarenIndex(label);
  std::string text = label;
  text += ' ';
  text += OddsText(WideOdds(race.WideOzLow, index));
  text += ' ';
  text += OddsText(WideOdds(race.WideOzHigh, index));
  text += ' ';
  text += Format("%7d", std::clamp(race.HaraiWideYen[k], 0, 9999999));
  text += CP932("円");
  text += ' ';
  text += Format("%2d", std::clamp(race.HaraiWideNinki[k], 0, 99));
  text += CP932("人");
  return text;
}

// A field read as a decimal number; 0 when it is not one.
double ReadNumber(std::string_view field) {
  const std::string_view t = TrimBlanks(field);
  double value = 0.0;
  // from_chars must consume the whole trimmed field: "12.3" gives 12.3, while "12.3x", an empty
  // field or an all-blank field gives 0.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return 0.0;
  return value;
}

constexpr std::array<std::string_view, 3> kPayoffHeadings = {"【1,2着】", "【1,3着】", "【2,3着】"};
// Indexed by RatioClassOf's result, so the order must follow its bounds from 0.7 to 1.3; the texts
// are UTF-8 and are converted to CP932 once, in RatioClassText.
constexpr std::array<std::string_view, kRatioClassCount> kClassTexts = {
    "　30%超減:", "20～30%減:", "10～20%減:", " 0～10%減:",
    " 0～10%増:", "10～20%増:", "20～30%増:", "　30%超増:"};

std::filesystem::path SourcePath(const std::filesystem::path& app_dir) {
  return HpUploadDir(app_dir) / std::string(kStatisticsFileName);
}

// Reads tokei.txt; false with the message when it is missing or unreadable.
bool ReadSource(const std::filesystem::path& app_dir, std::vector<std::string>& lines,
                StatisticsFileResult& result) {
  const std::filesystem::path source = SourcePath(app_dir);
  std::error_code ec;
  // A missing tokei.txt gets the fixed message that points to 統計書込, which differs from the message
  // for a file that exists but cannot be read.
  if (!std::filesystem::is_regular_file(source, ec)) {
    result.error = MissingStatisticsSourceMessage();
    return false;
  }
  std::optional<std::vector<std::string>> read = ReadLines(source);
  if (!read) {
    result.error = Utf8Path(source) + " を読めません。";
    return false;
  }
  lines = std::move(*read);
  return true;
}

// Shared by the four ratio files. When reading fails, the result comes back with ok false and an
// empty path. Otherwise the path is set before writing, so a failed write still names its file.
// The folder is not created here, because tokei.txt was just found inside it.
StatisticsFileResult WriteOutput(const std::filesystem::path& app_dir, std::string_view name,
                                 std::vector<std::string> (*make)(const std::vector<std::string>&,
                                                                  StatisticsGrouping),
                                 StatisticsGrouping grouping) {
  StatisticsFileResult result;
  std::vector<std::string> tokei;
  if (!ReadSource(app_dir, tokei, result)) return result;
  result.path = HpUploadDir(app_dir) / std::string(name);
  result.ok = WriteLines(result.path, make(tokei, grouping), &result.error);
  return result;
}

struct GroupKey {
  std::string order;    // sorts the groups
  std::string display;  // shown between "《" and "》"
};

GroupKey KeyOf(std::string_view line, StatisticsGrouping grouping) {
  switch (grouping) {
    // The order key is the two-byte track plus the distance right-aligned in eight places, so
    // string order sorts by track and then by numeric distance ("    1600" before "    2000"); the
    // display trims the track: "芝1600m".
    case StatisticsGrouping::Course: {
      const std::string track = FitWidth(FieldAt(line, kTrackPos, kTrackLen), kTrackLen);
      const long long distance = ReadInt(FieldAt(line, kDistancePos, kDistanceLen));
      return {track + Format("%8lld", distance),
              std::string(TrimBlanks(track)) + Format("%lld", distance) + "m"};
    }
    case StatisticsGrouping::Condition: {
      // The first two bytes are the race-type code and the remaining three the condition code
      // given to ConditionText; the whole five bytes order the groups.
      const std::string codes = FitWidth(FieldAt(line, kConditionPos, kConditionLen), kConditionLen);
      const std::string text = StripWideSpaces(ConditionText(std::string_view(codes).substr(2)));
      return {codes, codes.substr(0, 2) + " " + std::string(TrimBlanks(text))};
    }
    case StatisticsGrouping::Horses: {
      // Padding to eight places keeps the numeric order in the map: " 9" would otherwise sort
      // after "16" as text.
      const long long horses = ReadInt(FieldAt(line, kHorsesPos, kHorsesLen));
      return {Format("%8lld", horses), Format("%2lld", horses) + std::string(CP932("頭"))};
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> StatisticsLine(const DayData& day, int slot) {
  if (slot < 0 || slot >= kSlotCount) return std::nullopt;
  const RaceSlot& race = day.Slots[slot];
  const RaceAnalysis& a = day.Analysis[slot];
  const std::string_view key = race.RaceKey.view();
  // Bytes 15-16 of the race key hold the race number; a race whose number reads as 0 or less is
  // not written.
  const long long race_number = ReadInt(FieldAt(key, 15, 2));
  if (race_number <= 0) return std::nullopt;
  bool any_popularity = false;
  // One wide payoff with a popularity of 1 or more is enough; the other payoffs may still be zero,
  // and Add skips those later.
  for (int k = 1; k <= 3; ++k) any_popularity |= race.HaraiWideNinki[k] >= 1;
  if (!any_popularity) return std::nullopt;

  std::string line = FitWidth(FieldAt(key, 1, 8), 8);
  line += TrackName2(FieldAt(key, 9, 2));
  line += Format("%2lld", std::min(race_number, 99LL));
  line += "R ";
  line += PadInt(FitWidth(race.HorseCount.view(), 2));
  line += CP932("頭 ");
  // Only the first two bytes of the track type text, one full-width character, go into positions
  // 22-23, the field KeyOf reads for the course group.
  line += FitWidth(TrackTypeText(race.TrackCode.view()).substr(0, 2), 2);
  line += Format("%4lld", std::clamp(ReadInt(race.Distance.view()), 0LL, 9999LL));
  line += "m ";
  line += CP932("単 ");
  for (int rank = 1; rank <= 3; ++rank) {
    if (rank > 1) line += ' ';
    line += FavouriteOdds(race, a, rank);
  }
  for (int k = 1; k <= 3; ++k) {
    line += CP932(" 結果:");
    line += WidePayoffText(race, k);
  }
  // The raw RA record's race-type code and then three bytes of condition code make up positions
  // 179-183, the five bytes KeyOf reads as the condition key.
  line += FitWidth(FieldAt(day.RawRA[slot].view(), ra::kRaceTypeCode, ra::kRaceTypeCodeLen),
                   ra::kRaceTypeCodeLen);
  line += FitWidth(race.ConditionCode.view(), 3);
  return line;
}

std::vector<std::string> DayStatisticsLines(const DayData& day, int race_count) {
  std::vector<std::string> lines;
  // race_count is capped at kSlotCount, and a race that is skipped leaves no empty line.
  for (int i = 0; i < race_count && i < kSlotCount; ++i)
    if (std::optional<std::string> line = StatisticsLine(day, i)) lines.push_back(std::move(*line));
  return lines;
}

bool StatisticsIncludesDay(std::string_view day_entry) {
  const std::string_view year = FieldAt(day_entry, 1, 4);
  // The year must be four ASCII digits before ReadInt is used, so a blank or short entry is
  // excluded instead of being read as some year.
  return IsAsciiDigits(year, 4) && ReadInt(year) > kLastStatisticsYear;
}

int RatioClassOf(double ratio) {
  constexpr double kUpper[kRatioClassCount - 1] = {0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
  for (int c = 0; c < kRatioClassCount - 1; ++c)
    if (ratio < kUpper[c]) return c;
  return kRatioClassCount - 1;
}

std::string_view RatioClassText(int ratio_class) {
  // The CP932 texts are built once, on the first call, and the returned view points into that
  // static storage; a class out of range gives an empty view.
  static const std::array<std::string, kRatioClassCount> texts = [] {
    std::array<std::string, kRatioClassCount> t;
    for (int c = 0; c < kRatioClassCount; ++c)
      t[static_cast<size_t>(c)] = Utf8ToCp932Lossy(kClassTexts[static_cast<size_t>(c)]);
    return t;
  }();
  return ratio_class >= 0 && ratio_class < kRatioClassCount
             ? std::string_view(texts[static_cast<size_t>(ratio_class)])
             : std::string_view();
}

void RatioCounts::Add(std::string_view tokei_line) {
  // races counts every line, even one whose three payoffs are all skipped, while counted[k] counts
  // only usable payoffs, so a group's race count can exceed the number of payoffs its shares rest
  // on.
  ++races;
  for (size_t k = 0; k < 3; ++k) {
    const int base = kWidePos + kWideStep * static_cast<int>(k);
    const double payout = ReadNumber(FieldAt(tokei_line, base + kPayoutOffset, kPayoutLen));
    const double lower = ReadNumber(FieldAt(tokei_line, base + kLowerOddsOffset, kOddsLen));
    if (payout < 1.0 || lower <= 0.0) continue;
    ++counted[k];
    // r compares the payout per 100 yen with the lower wide odds scaled to 100 yen: a payout of
    // 850 with lower odds of 7.5 gives 850 / 750 ≈ 1.13, which is class 5 ("10～20%増:").
    ++counts[k][static_cast<size_t>(RatioClassOf(payout / (lower * 100.0)))];
  }
}

std::vector<std::string> RatioLines(const RatioCounts& counts) {
  std::vector<std::string> lines;
  for (size_t k = 0; k < 3; ++k) {
    lines.push_back(Utf8ToCp932Lossy(kPayoffHeadings[k]));
    for (int c = 0; c < kRatioClassCount; ++c) {
      const int n = counts.counts[k][static_cast<size_t>(c)];
      // A payoff with nothing counted shows 0.0％ in every class instead of dividing by zero;
      // otherwise the eight shares of a block add up to 100, apart from rounding.
      const double share = counts.counted[k] > 0 ? 100.0 * n / counts.counted[k] : 0.0;
      lines.push_back(std::string(RatioClassText(c)) + Format("%5.1f", share) +
                      std::string(CP932("％")));
    }
  }
  return lines;
}

std::vector<std::string> WideRatioLines(const std::vector<std::string>& tokei) {
  RatioCounts counts;
  for (const std::string& line : tokei) counts.Add(line);
  return RatioLines(counts);
}

std::vector<std::string> GroupedRatioLines(const std::vector<std::string>& tokei,
                                           StatisticsGrouping grouping) {
  struct Group {
    std::string display;
    RatioCounts counts;
  };
  std::map<std::string, Group> groups;
  for (const std::string& line : tokei) {
    GroupKey key = KeyOf(line, grouping);
    // The std::map orders the groups by their order key. Each line with the same key overwrites
    // display with the same text, because display is derived from the same bytes.
    Group& group = groups[key.order];
    group.display = std::move(key.display);
    group.counts.Add(line);
  }
  std::vector<std::string> lines;
  for (const auto& [order, group] : groups) {
    lines.push_back(std::string(CP932("《")) + group.display + std::string(CP932("》")) +
                    Format("%3d", group.counts.races) + std::string(CP932("レース")));
    for (std::string& line : RatioLines(group.counts)) lines.push_back(std::move(line));
  }
  return lines;
}

StatisticsFileResult WriteStatisticsSource(const std::filesystem::path& app_dir,
                                           const std::vector<std::string>& lines) {
  StatisticsFileResult result;
  result.path = SourcePath(app_dir);
  // Unlike the readers, this writer creates HPupload first; if that fails, ok stays false with the
  // folder error and the intended path set.
  if (!EnsureHpUploadDir(app_dir, &result.error)) return result;
  result.ok = WriteLines(result.path, lines, &result.error);
  return result;
}

StatisticsFileResult WriteWideRatioFile(const std::filesystem::path& app_dir) {
  // The captureless lambda drops the grouping argument so that it fits WriteOutput's
  // function-pointer type; Course is passed only because an argument is required.
  return WriteOutput(
      app_dir, kWideRatioFileName,
      [](const std::vector<std::string>& tokei, StatisticsGrouping) { return WideRatioLines(tokei); },
      StatisticsGrouping::Course);
}

StatisticsFileResult WriteGroupedRatioFile(const std::filesystem::path& app_dir,
                                           StatisticsGrouping grouping) {
  // Course is the default name, so any grouping other than Condition or Horses writes
  // tokeiWid1CC.txt.
  std::string_view name = kWideRatioByCourseFileName;
  if (grouping == StatisticsGrouping::Condition) name = kWideRatioByConditionFileName;
  if (grouping == StatisticsGrouping::Horses) name = kWideRatioByHorsesFileName;
  return WriteOutput(app_dir, name, GroupedRatioLines, grouping);
}

std::string MissingStatisticsSourceMessage() {
  return "統計ファイル（HPupload\\tokei.txt）がありません。先に「統計書込」を実行してください。";
}

}  // namespace torvane
