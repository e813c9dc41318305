#include "analysis/odds_movement.h"

#include <algorithm>
#include <memory>

#include "analysis/derivation.h"
#include "analysis/transfer.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {
namespace {

std::optional<double> Present(double odds) {
  return odds > 0 ? std::optional<double>(odds) : std::nullopt;
}

// A time of day "hhmm" on the race's date (the race key's first eight digits) as yyyymmddhhmm;
// 0 when the text is not a time of day.
std::int64_t OnRaceDate(std::string_view race_key, std::string_view hhmm) {
  if (hhmm.size() != 4 || race_key.size() < 8) return 0;
  for (char c : hhmm)
    if (c < '0' || c > '9') return 0;
  const long long hh = ReadInt(hhmm.substr(0, 2));
  const long long mm = ReadInt(hhmm.substr(2, 2));
  const long long date = ReadInt(race_key.substr(0, 8));
  if (hh > 23 || mm > 59 || date <= 0) return 0;
  return date * 10000 + hh * 100 + mm;
}

// yyyymmddhhmm moved back by some minutes within its day; 0 when that falls before midnight.
std::int64_t MinutesBefore(std::int64_t t, int minutes) {
  const std::int64_t of_day = t / 100 % 100 * 60 + t % 100 - minutes;
  if (of_day < 0) return 0;
  return t / 10000 * 10000 + of_day / 60 * 100 + of_day % 60;
}

// The index of the last time at or before t; nullopt when every time is later.
std::optional<size_t> AtOrBefore(const std::vector<std::int64_t>& times, std::int64_t t) {
  const auto after = std::upper_bound(times.begin(), times.end(), t);
  if (after == times.begin()) return std::nullopt;
  return static_cast<size_t>(after - times.begin() - 1);
}

MoveTable Moves(const RaceSlot& slot, const OddsMovement& m, std::optional<size_t> from,
                std::optional<size_t> to) {
  MoveTable table;
  if (from) table.from = m.win_times[*from];
  if (to) table.to = m.win_times[*to];
  for (const MovementLine& line : m.win_odds) {
    MoveRow row;
    row.horse = line.horse;
    row.bracket = line.bracket;
    row.horse_name = std::string(TrimBlanks(slot.HorseName[line.horse].view()));
    if (from) row.before = line.values[*from];
    if (to) row.after = line.values[*to];
    if (row.before && row.after) {
      row.change_percent = (*row.after - *row.before) / *row.before * 100.0;
      row.share_change = WinVoteShare(*row.after) - WinVoteShare(*row.before);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace

std::string ReadOddsSeries(const OddsArchive& archive, RaceSlot& scratch, int kind,
                           const std::function<void(const ArchiveEntry&, const RaceSlot&)>& visit) {
  const ArchiveRead<std::vector<ArchiveEntry>> series =
      archive.Series(scratch.RaceKey.view(), kind);
  if (!series.ok()) return series.error;
  for (const ArchiveEntry& entry : series.value) {
    // The reader takes records of the kind's full width only (the archive stores no other).
    if (entry.record.size() != static_cast<size_t>(kWidthO[kind]))
      return std::string(CP932("ｵｯｽﾞ履歴のﾚｺｰﾄﾞの長さが違います。"));
    TransferOddsRecord(scratch, 1, kind, entry.record);
    visit(entry, scratch);
  }
  return {};
}

OddsMovementRead ReadOddsMovement(const OddsArchive& archive, const DayData& day, int n) {
  OddsMovementRead read;
  if (n < 0 || n >= kSlotCount || !day.Slots[n].RacePresent) return read;
  const RaceSlot& slot = day.Slots[n];
  OddsMovement& m = read.movement;
  m.race_key = std::string(slot.RaceKey.view());
  m.post = OnRaceDate(m.race_key, slot.PostTime.view());
  for (int s = 1; s <= kSnapshots; ++s) {
    if (!slot.OzPresent[kO1][s]) continue;
    const std::optional<std::int64_t> t = AnnouncedAt(day.RawOdds(kO1, s, n), m.race_key);
    (s == 1 ? m.first_snapshot : m.second_snapshot) = t;
  }

  const int horses = slot.Horses();
  for (int h = 1; h <= horses; ++h) {
    MovementLine line;
    line.label = Format("%02d", h);
    line.horse = h;
    line.bracket = static_cast<int>(ReadInt(slot.Wakuban[h].view()));
    m.win_odds.push_back(line);
    m.win_share.push_back(std::move(line));
  }

  // Each announcement is read into a copy of the slot (the slot is large: on the heap).
  auto scratch = std::make_unique<RaceSlot>(slot);
  read.error = ReadOddsSeries(archive, *scratch, kO1, [&](const ArchiveEntry& e, const RaceSlot& r) {
    m.win_times.push_back(e.announced);
    for (int h = 1; h <= horses; ++h) {
      const std::optional<double> odds = Present(r.TanOz[1][h]);
      m.win_odds[h - 1].values.push_back(odds);
      m.win_share[h - 1].values.push_back(odds ? std::optional<double>(WinVoteShare(*odds))
                                                : std::nullopt);
    }
  });

  // The quinella odds of every pair of the field at every announcement, then the lines of the
  // most popular pairs at the last one.
  std::vector<int> pairs;
  for (int c = 1; c <= kUmarenCount; ++c)
    if (UmarenPair(c).second <= horses) pairs.push_back(c);
  std::vector<std::vector<double>> quinella;  // by announcement, then by position in `pairs`
  if (read.ok())
    read.error = ReadOddsSeries(archive, *scratch, kO2, [&](const ArchiveEntry& e, const RaceSlot& r) {
      m.quinella_times.push_back(e.announced);
      std::vector<double>& odds = quinella.emplace_back();
      for (int c : pairs) odds.push_back(r.UmarenOz[1][c]);
    });
  if (!read.ok()) {
    read.movement = OddsMovement{};
    return read;
  }
  if (!quinella.empty()) {
    const std::vector<double>& last = quinella.back();
    std::vector<size_t> order;
    for (size_t i = 0; i < pairs.size(); ++i)
      if (last[i] > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return last[a] < last[b]; });
    if (order.size() > static_cast<size_t>(kQuinellaLines)) order.resize(kQuinellaLines);
    for (size_t i : order) {
      const Pair p = UmarenPair(pairs[i]);
      MovementLine line;
      line.label = Format("%02d-%02d", p.first, p.second);
      for (const std::vector<double>& odds : quinella) line.values.push_back(Present(odds[i]));
      m.quinella_odds.push_back(std::move(line));
    }
  }

  auto at = [&](std::optional<std::int64_t> t) -> std::optional<size_t> {
    return t ? AtOrBefore(m.win_times, *t) : std::nullopt;
  };
  m.snapshot_moves = Moves(slot, m, at(m.first_snapshot), at(m.second_snapshot));
  std::optional<size_t> late_from;
  std::optional<size_t> last;
  if (!m.win_times.empty()) last = m.win_times.size() - 1;
  if (m.post != 0) {
    if (const std::int64_t limit = MinutesBefore(m.post, kLateMoveMinutes); limit != 0)
      late_from = AtOrBefore(m.win_times, limit);
  }
  m.late_moves = Moves(slot, m, late_from, m.post != 0 ? last : std::nullopt);
  return read;
}

}  // namespace torvane
