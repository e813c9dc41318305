/*
 * Rebuilds a day's odds lines from the archive at a pair of moments and loads the day with them.
 * RebuildPairOdds takes each slot with a valid race key and works out its moments on the race's
 * day. It asks the archive which races each date holds, then makes one batched AtOrBeforeEach
 * query for every kind of every archived race. Each found record goes through Keep into two lines
 * per slot. LoadDayAtPair runs that rebuild as LoadDay's hook, and the other functions parse the
 * user's times, open the archive, list announcement times and build captions and notes from the
 * PairRace flags.
 */
#include "analysis/odds_pair.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {
namespace {

// yyyymmddhhmm of a time of day (hhmm) on the day of a race key.
std::int64_t OnRaceDay(std::string_view race_key, int hhmm) {
  // The key's first eight characters are the date yyyymmdd; times 10000 leaves room for hhmm, e.g.
  // a key starting 20240105 with 945 gives 202401050945.
  return ReadInt(race_key.substr(0, 8)) * 10000 + hhmm;
}

// The odds files' rule for a fetched record: the first one received fills the first snapshot, a
// later one with a newer announcement time the second.
void Keep(std::string& first, std::string& second, std::string record) {
  // The first record received fills the first line whatever its time; a later one replaces the
  // second line only when its announcement time is greater than the second line's.
  if (first.empty()) {
    first = std::move(record);
  } else if (ReadIntAt(second, odds::kAnnounced, odds::kAnnouncedLen) <
             ReadIntAt(record, odds::kAnnounced, odds::kAnnouncedLen)) {
    second = std::move(record);
  }
}

}  // namespace

// Takes "h:mm" or "hh:mm": "9:45" and "09:45" both give 945, while "24:00", "9:5" and "945" give
// nullopt.
std::optional<int> PairFirstTime(std::string_view hh_mm) {
  const size_t colon = hh_mm.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view hours = hh_mm.substr(0, colon);
  const std::string_view minutes = hh_mm.substr(colon + 1);
  if (hours.size() < 1 || hours.size() > 2 || minutes.size() != 2 || !AllDigits(hours) ||
      !AllDigits(minutes))
    return std::nullopt;
  const int h = static_cast<int>(ReadInt(hours));
  const int m = static_cast<int>(ReadInt(minutes));
  if (h > 23 || m > 59) return std::nullopt;
  return h * 100 + m;
}

std::optional<int> PairMinutesBeforePost(std::string_view minutes) {
  // At most three digits and at most the limit, e.g. "720" gives 720 and "721" gives nullopt.
  if (minutes.size() > 3 || !AllDigits(minutes)) return std::nullopt;
  const int n = static_cast<int>(ReadInt(minutes));
  if (n > kMaxPairMinutesBeforePost) return std::nullopt;
  return n;
}

// Linear search; races hold only the slots that passed the key check in RebuildPairOdds.
const PairRace* PairOdds::RaceOfSlot(int slot) const {
  for (const PairRace& race : races)
    if (race.slot == slot) return &race;
  return nullptr;
}

PairOdds RebuildPairOdds(const DayData& day, const OddsArchive& archive,
                         const OddsPair& pair, TaskTeam* team) {
  PairOdds out;
  // The races of the day (a key of 16 digits and a race number, as the odds files match them).
  std::set<int> dates;
  // A slot counts as a race only with a full-length all-digit key and a race number of at least 1;
  // other slots get no PairRace, so RaceOfSlot returns null for them.
  for (int n = 0; n < kSlotCount; ++n) {
    const std::string_view ra = day.RawRA[n];
    const std::string_view key = FieldAt(ra, head::kRaceKey, head::kRaceKeyLen);
    if (key.size() != static_cast<size_t>(head::kRaceKeyLen) || !AllDigits(key) ||
        ReadIntAt(ra, head::kRaceNumber, 2) < 1)
      continue;
    PairRace race;
    race.slot = n;
    race.race_key = std::string(key);
    race.first_at = OnRaceDay(key, pair.first_hhmm);
    if (pair.second_hhmm) {
      race.second_at = OnRaceDay(key, *pair.second_hhmm);
    } else {
      // An empty result leaves second_at at 0, meaning the race has only the first moment.
      const std::string second =
          SecondAcquisitionTime(FieldAt(ra, ra::kPostTime, ra::kPostTimeLen), pair.times());
      if (!second.empty()) race.second_at = OnRaceDay(key, static_cast<int>(ReadInt(second)));
    }
    out.races.push_back(std::move(race));
    // Dates are collected in a set so each date's race list is asked of the archive once.
    dates.insert(static_cast<int>(ReadInt(key.substr(0, 8))));
  }

  std::set<std::string, std::less<>> archived;
  for (int date : dates) {
    const ArchiveRead<std::vector<ArchiveRace>> races = archive.RacesOfDay(date);
    // On an archive error the lines stay empty while every race found so far is returned with the
    // error.
    if (!races.ok()) return PairOdds{{}, std::move(out.races), races.error};
    for (const ArchiveRace& race : races.value) archived.insert(race.race_key);
  }

  // Every race's kinds at its moments, earlier moment first, asked of the archive at once.
  std::vector<ArchiveLookup> lookups;
  for (PairRace& race : out.races) {
    // A race the archive does not list gets no lookups and keeps blank lines.
    race.in_archive = archived.count(race.race_key) > 0;
    if (!race.in_archive) continue;
    for (int k = kO1; k <= kO5; ++k) {
      // The earlier moment is pushed first so Keep sees records in fetch order; with no second
      // moment only first_at is asked.
      lookups.push_back({race.race_key, k, std::min(race.first_at, race.second_at == 0
                                                                       ? race.first_at
                                                                       : race.second_at)});
      if (race.second_at != 0)
        lookups.push_back({race.race_key, k, std::max(race.first_at, race.second_at)});
    }
  }
  ArchiveRead<std::vector<std::optional<ArchiveEntry>>> found =
      archive.AtOrBeforeEach(lookups, team);
  if (!found.ok()) return PairOdds{{}, std::move(out.races), found.error};

  // next walks the results in exactly the order the lookups were pushed (race, then kind, then
  // moment), so this loop must skip races and count moments the same way as the one above.
  size_t next = 0;
  for (PairRace& race : out.races) {
    if (!race.in_archive) continue;
    const size_t first_line = static_cast<size_t>(2 * race.slot);
    for (int k = kO1; k <= kO5; ++k) {
      std::vector<std::string>& lines = out.lines[k];
      // Lines grow on demand; the lines of slots without an archived race stay empty.
      if (lines.size() < first_line + 2) lines.resize(first_line + 2);
      const size_t moments = race.second_at != 0 ? 2 : 1;
      for (size_t m = 0; m < moments; ++m) {
        std::optional<ArchiveEntry>& entry = found.value[next++];
        if (!entry) continue;
        // The moment is read back from the lookup that produced this entry; when both moments are
        // equal, one found record sets both flags.
        const std::int64_t moment = lookups[next - 1].announced_limit;
        if (moment == race.first_at) race.first_found = true;
        if (moment == race.second_at) race.second_found = true;
        Keep(lines[first_line], lines[first_line + 1], std::move(entry->record));
      }
    }
  }
  return out;
}

PairLoadResult LoadDayAtPair(DayData& day, Deriver& deriver, const std::filesystem::path& data_dir,
                             std::string_view day_entry, LoadSettings settings,
                             std::string_view today_entry, const OddsArchive& archive,
                             const OddsPair& pair, LoadProgress* progress) {
  // The slots' planned acquisition times stay the settings': the automatic acquisition, the
  // schedule window and the companion import go by them, and the pair changes only the odds shown.
  PairLoadResult result;
  // The hook runs inside LoadDay on the loaded day. It moves the rebuilt lines into the load and
  // then empties result.odds.lines, so only races and error remain in the result.
  result.load = LoadDay(day, deriver, data_dir, day_entry, settings, today_entry, progress,
                        [&](const DayData& loaded, DayOddsLines& lines, TaskTeam& team) {
                          result.odds = RebuildPairOdds(loaded, archive, pair, &team);
                          lines = std::move(result.odds.lines);
                          result.odds.lines = {};
                        });
  return result;
}

std::string OpenPairArchive(OddsArchive& archive, const std::filesystem::path& app_dir,
                            const Clock& clock) {
  // When ArchiveBuilt() holds, a missing archive file is reported by its path before Open is
  // tried; otherwise Open's own error is returned.
  if (ArchiveBuilt()) {
    const std::filesystem::path file = app_dir / std::string(kOddsArchiveFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
      return Utf8ToCp932Lossy("ｵｯｽﾞ履歴（" + Utf8Path(file) +
                              "）がありません。");
  }
  if (!archive.Open(app_dir, clock, ArchiveAccess::Read)) return archive.error();
  return {};
}

ArchiveRead<std::vector<int>> RecordedAnnouncementTimes(const OddsArchive& archive,
                                                        std::string_view race_key) {
  const std::int64_t day = ReadInt(race_key.substr(0, 8));
  ArchiveRead<std::vector<std::int64_t>> announced = archive.AnnouncementTimes(race_key);
  if (!announced.ok()) return {{}, std::move(announced.error)};
  std::vector<int> times;
  for (std::int64_t at : announced.value)
    if (at / 10000 == day) times.push_back(static_cast<int>(at % 10000));
  return {std::move(times), {}};
}

std::string PairCaption(const OddsPair& pair) {
  // hhmm split into hours and minutes, e.g. 945 gives "09:45".
  const auto hh_mm = [](int hhmm) { return Format("%02d:%02d", hhmm / 100, hhmm % 100); };
  const std::string second = pair.second_hhmm
                                 ? hh_mm(*pair.second_hhmm)
                                 : "発走" + std::to_string(pair.second_minutes) + "分前";
  return Utf8ToCp932Lossy("ｵｯｽﾞ: 1回目 " + hh_mm(pair.first_hhmm) + " / 2回目 " + second +
                          "（履歴より）");
}

std::string RecordedSnapshotsCaption() {
  return std::string(CP932("ｵｯｽﾞ: 記録したｽﾅｯﾌﾟｼｮｯﾄ"));
}

std::string PairRaceNote(const PairRace& race) {
  // The checks run from the most to the least missing; a race whose first moment was found gets an
  // empty note even if its second was not.
  if (!race.in_archive)
    return std::string(CP932("このﾚｰｽのｵｯｽﾞはｵｯｽﾞ履歴にありません（ｵｯｽﾞなしで分析しています）。"));
  if (!race.first_found && !race.second_found)
    return std::string(CP932("2回目の時刻までに発表されたｵｯｽﾞはｵｯｽﾞ履歴にありません（ｵｯｽﾞなしで分析しています）。"));
  if (!race.first_found)
    return std::string(
        CP932("1回目の時刻までに発表されたｵｯｽﾞはｵｯｽﾞ履歴にありません（2回目のｵｯｽﾞを1回目としています）。"));
  return {};
}

}  // namespace torvane
