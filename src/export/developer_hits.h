// The developer hit lists ("的中", "穴的中"): the basic bets of every race of the loaded day that
// won a quinella or wide payoff, as an HTML fragment for the web page ("TK" + yyyymmdd + ".txt")
// and appended to the cumulative list "Manbaken.txt", both in AppDir/"HPupload".
//
// A hit is a basic bet of the 本命, 中穴 or 穴 table (the first five bytes of column 1) equal to a
// quinella or wide payoff combination of the results tab whose payout exceeds the command's
// threshold. Per race the tables are read in the order 本命, 中穴, 穴, each row in order, and a
// row's quinella matches come before its wide matches.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/race_model.h"
#include "pipeline/race_pipeline.h"
#include "racing/day_data.h"

namespace torvane {

enum class HitBet { Umaren, Wide };

struct Hit {
  HitBet bet = HitBet::Umaren;
  std::string date;         // yyyymmdd of the race key
  std::string venue_code;   // two bytes of the race key
  std::string race_number;  // two bytes of the race key ("01")
  std::string label;        // the five-byte pair label (" 1- 2")
  int payout = 0;           // yen per 100 yen
  std::string short_name;   // the race's six-character short name (12 bytes of the RA record)
};

// A payout must exceed these to be a hit.
struct HitThresholds {
  int umaren = 0;
  int wide = 0;
};
inline constexpr HitThresholds kEveryHit{0, 0};        // "的中"
inline constexpr HitThresholds kLongShotHits{5000, 3000};  // "穴的中"

// Payouts from which a hit is shown in red (lis1.gif), otherwise blue (lis2.gif).
inline constexpr int kRedUmarenPayout = 10000;
inline constexpr int kRedWidePayout = 5000;

// Only races of more than this many registered horses are looked at.
inline constexpr int kHitMinimumHorsesExclusive = 4;

// The hits of the selected race: model as the race pipeline left it (basic-bet tables and the
// results tab), race its slot, raw_ra its RA record.
std::vector<Hit> FindHits(const RaceModel& model, const RaceSlot& race, std::string_view raw_ra,
                          HitThresholds thresholds);

// The hits of every race of a loaded day with more than four registered horses, each race
// selected in a pipeline of its own (race_count: the race-list entries).
std::vector<Hit> CollectDayHits(const DayData& day, int race_count,
                                const PipelineSettings& settings, HitThresholds thresholds);

// The meeting date of the day's first race slot's RA record (yyyymmdd as stored).
std::string_view DayDate(const DayData& day);

// One line of the fragment (CP932) and the whole fragment: the head line, one line per hit,
// "</pre>".
std::string HitLine(const Hit& hit);
std::vector<std::string> HitListLines(const std::vector<Hit>& hits);

// One line of the cumulative list (CP932), and the line a new cumulative list starts with.
std::string CumulativeHitLine(const Hit& hit);
std::string_view CumulativeHitsFirstLine();

struct HitListSave {
  bool written = false;        // false: no hits (nothing written) or an error
  std::filesystem::path hit_list;  // the fragment file
  std::string hit_list_text;   // its bytes (CP932, CR LF)
  std::string error;           // UTF-8; empty unless something failed
};

// With at least one hit: creates AppDir/"HPupload" when missing, writes the fragment
// "TK" + day_date + ".txt" and appends the hits to "Manbaken.txt" (started with its first line
// when missing). Without hits nothing is written. A day_date that is not eight digits is refused.
HitListSave SaveHitLists(const std::filesystem::path& app_dir, std::string_view day_date,
                         const std::vector<Hit>& hits);

}  // namespace torvane
