/*
 * Finds the pairs listed in a race's basic-bet tables that match a paid umaren or wide combination
 * above a payout threshold, and saves them as hit lists. CollectDayHits runs the race pipeline
 * slot by slot into one shared model and calls FindHits on each, which reads the label column of
 * three grids and compares it with the paid combinations in the model's Kekka and Harai families.
 * Each hit then becomes an HTML line for the day's hit list and a fixed-width line for the
 * cumulative list. SaveHitLists reads the cumulative file, appends the new lines and writes both
 * files.
 */
#include "export/developer_hits.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

#include "export/developer_paths.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// The basic-bet tables in the order they are read: 本命, 中穴, 穴.
constexpr std::array<std::string_view, 3> kBasicBetGrids = {"StringGrid11", "StringGrid13",
                                                           "StringGrid12"};
// A pair label is the first five bytes of the cell; a shorter or blank label is skipped.
constexpr size_t kPairLabelLen = 5;

std::string_view BetText(HitBet bet) {
  return bet == HitBet::Umaren ? CP932("R[馬連　]：　") : CP932("R[ワイド]：　");
}

// A hit is shown red when its payout reaches the bet's red limit, otherwise blue.
bool IsRed(const Hit& hit) {
  return hit.payout >= (hit.bet == HitBet::Umaren ? kRedUmarenPayout : kRedWidePayout);
}

// The payoff combinations and payouts of one bet as the results tab shows them.
void AddMatches(const RaceModel& model, std::string_view label, HitBet bet, int threshold,
                const Hit& base, std::vector<Hit>& hits) {
  // The Kekka and Harai families are parallel lists: combination k is paid Harai k, and only
  // indices both lists hold are read.
  const char* suffix = bet == HitBet::Umaren ? "Umaren" : "Wide";
  const auto kekka = model.families.find(std::string("Kekka") + suffix);
  const auto harai = model.families.find(std::string("Harai") + suffix);
  if (kekka == model.families.end() || harai == model.families.end()) return;
  for (size_t k = 0; k < kekka->second.size() && k < harai->second.size(); ++k) {
    const std::string& combination = kekka->second[k];
    if (IsBlank(combination) || combination != label) continue;
    const int payout = static_cast<int>(ReadInt(harai->second[k]));
    // The payout must be strictly above the threshold: with a threshold of 1000, a payout of 1000
    // is not a hit.
    if (payout <= threshold) continue;
    Hit hit = base;
    hit.bet = bet;
    hit.label = std::string(label);
    hit.payout = payout;
    hits.push_back(std::move(hit));
  }
}

}  // namespace

std::vector<Hit> FindHits(const RaceModel& model, const RaceSlot& race, std::string_view raw_ra,
                          HitThresholds thresholds) {
  // Fields shared by every hit of the race: date from race key characters 1-8, venue from 9-10,
  // race number from 15-16, and the short name from the raw RA record.
  Hit base;
  const std::string_view key = race.RaceKey.view();
  base.date = std::string(FieldAt(key, 1, 8));
  base.venue_code = std::string(FieldAt(key, 9, 2));
  base.race_number = std::string(FieldAt(key, 15, 2));
  base.short_name =
      FitWidth(FieldAt(raw_ra, ra::kShortName6, ra::kShortName6Len), ra::kShortName6Len);

  std::vector<Hit> hits;
  for (std::string_view name : kBasicBetGrids) {
    const Grid* grid = model.FindGrid(name);
    if (!grid) continue;
    // Row 0 is the header; rows with fewer than two cells have no label column. A label found more
    // than once across the three grids yields one hit per occurrence.
    for (size_t row = 1; row < grid->size(); ++row) {
      if ((*grid)[row].size() < 2) continue;
      const std::string_view cell = (*grid)[row][1];
      const std::string_view label = cell.substr(0, std::min(cell.size(), kPairLabelLen));
      if (label.size() != kPairLabelLen || IsBlank(label)) continue;
      AddMatches(model, label, HitBet::Umaren, thresholds.umaren, base, hits);
      AddMatches(model, label, HitBet::Wide, thresholds.wide, base, hits);
    }
  }
  return hits;
}

std::vector<Hit> CollectDayHits(const DayData& day, int race_count,
                                const PipelineSettings& settings, HitThresholds thresholds) {
  std::vector<Hit> hits;
  // One model serves every race: SelectRace refills it for slot i, so FindHits must read it before
  // the next selection.
  RaceModel model;
  RacePipeline pipeline(day, model, settings);
  for (int i = 0; i < race_count && i < kSlotCount; ++i) {
    // Races with no more than the minimum number of horses are skipped and never selected.
    if (day.Slots[i].Horses() <= kHitMinimumHorsesExclusive) continue;
    pipeline.SelectRace(i, race_count);
    for (Hit& hit : FindHits(model, day.Slots[i], day.RawRA[i].view(), thresholds))
      hits.push_back(std::move(hit));
  }
  return hits;
}

std::string_view DayDate(const DayData& day) {
  // The day's date is read from characters 12-19 of the first slot's raw RA record.
  return FieldAt(day.RawRA[0].view(), 12, 8);
}

std::string HitLine(const Hit& hit) {
  std::string line(IsRed(hit) ? R"(<img src="./image/lis1.gif"><font color="red">)"
                              : R"(<img src="./image/lis2.gif"><font color="blue">)");
  line += TrackName2(hit.venue_code);
  line += PadInt(FitWidth(hit.race_number, 2));
  line += BetText(hit.bet);
  line += FitWidth(hit.label, kPairLabelLen);
  line += Format(CP932("/配当 %7d円").data(), hit.payout);
  line += CP932("　");
  line += FitWidth(hit.short_name, ra::kShortName6Len);
  line += "</font><br>";
  return line;
}

std::vector<std::string> HitListLines(const std::vector<Hit>& hits) {
  std::vector<std::string> lines;
  lines.push_back(std::string(
      CP932(R"(<pre><img src="./image/balist.gif"><font color="black">【Torvane２ for JRA-VAN Data Lab.】</font><br>)")));
  for (const Hit& hit : hits) lines.push_back(HitLine(hit));
  lines.push_back("</pre>");
  return lines;
}

std::string CumulativeHitLine(const Hit& hit) {
  std::string line = FitWidth(hit.date, 8);
  line += FitWidth(hit.venue_code, 2);
  line += FitWidth(hit.race_number, 2);
  line += BetText(hit.bet);
  line += FitWidth(hit.label, kPairLabelLen);
  line += Format(CP932("/配当 %7d円").data(), hit.payout);
  return line;
}

std::string_view CumulativeHitsFirstLine() { return CP932(" Torvane２ for JRA-VAN Data Lab."); }

HitListSave SaveHitLists(const std::filesystem::path& app_dir, std::string_view day_date,
                         const std::vector<Hit>& hits) {
  HitListSave result;
  // No hits means nothing is written: written stays false and error stays empty.
  if (hits.empty()) return result;
  const std::optional<std::string> name = HitListFileName(day_date);
  if (!name) {
    result.error = "開催日付が数字8桁ではないため的中リストを作成できません。";
    return result;
  }
  if (!EnsureHpUploadDir(app_dir, &result.error)) return result;
  const std::filesystem::path dir = HpUploadDir(app_dir);

  // The cumulative list is read first: an unreadable one stops everything before any write.
  const std::filesystem::path cumulative = dir / std::string(kCumulativeHitsFileName);
  std::vector<std::string> cumulative_lines;
  std::error_code ec;
  // A missing cumulative file starts with its first line; an existing one that cannot be read
  // stops the save before any file is written.
  if (std::filesystem::exists(cumulative, ec)) {
    std::optional<std::vector<std::string>> lines = ReadLines(cumulative);
    if (!lines) {
      result.error = Utf8Path(cumulative) + " を読めません。";
      return result;
    }
    cumulative_lines = std::move(*lines);
  } else {
    cumulative_lines.push_back(std::string(CumulativeHitsFirstLine()));
  }
  for (const Hit& hit : hits) cumulative_lines.push_back(CumulativeHitLine(hit));

  result.hit_list = dir / *name;
  result.hit_list_text = JoinLinesCrLf(HitListLines(hits));
  AtomicWriteBatch batch;  // both files share their folder's sync
  // The day's hit list is written before the cumulative list, so a failure on the second write
  // leaves the first in place.
  if (!WriteFileAtomic(result.hit_list, result.hit_list_text, &result.error)) return result;
  if (!WriteLines(cumulative, cumulative_lines, &result.error)) return result;
  result.written = true;
  return result;
}

}  // namespace torvane
