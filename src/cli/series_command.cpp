// `series`: every announcement of one race and kind kept in the odds archive, its odds read by
// the analysis' own odds reader (ReadOddsSeries), as JSON or as CSV.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/odds_movement.h"
#include "analysis/transfer.h"
#include "archive/odds_archive.h"
#include "cli/archive_commands.h"
#include "cli/command_support.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane::cli {
namespace {

// Maps each --kind name to the odds record kind ReadOddsSeries reads. tanfuku and waku both use
// record kind 1, so they read the same record and differ only in which cells CellsOf takes from
// it.
struct SeriesKind {
  const char* name;
  int record_kind;  // O1..O5
};
constexpr std::array<SeriesKind, 6> kSeriesKinds = {
    {{"tanfuku", 1}, {"waku", 1}, {"umaren", 2}, {"wide", 3}, {"umatan", 4}, {"srf", 5}}};

// One odds value of a label; `high` for the ranges (place, wide). Negative values are the
// sentinels of a withdrawn or blank field.
struct OddsCell {
  std::string label;
  double low = kOddsEmpty;
  // A cell without high is a single value and gives one JSON value and one CSV column; a cell with
  // high gives a pair and two columns.
  std::optional<double> high;
};

// The odds of one announcement: `odds` by label, and for tanfuku the place ranges in `place`.
struct Announcement {
  std::vector<OddsCell> odds;
  // Filled only for tanfuku; other kinds leave it empty, so AddHeaders and AddValues add nothing
  // for it.
  std::vector<OddsCell> place;
};

// Two-digit horse number, e.g. 7 gives "07".
std::string Horse(int h) { return Format("%02d", h); }

// The labels and values of snapshot 1 of the slot, read for the kind.
Announcement CellsOf(const RaceSlot& slot, const std::string& kind) {
  Announcement a;
  // Only combinations whose horses fall within the field size are kept, so labels never name a
  // horse above Horses().
  const int horses = slot.Horses();
  if (kind == "tanfuku") {
    for (int h = 1; h <= horses; ++h) {
      // Index [1] selects snapshot 1 of each array; horses are indexed from 1.
      a.odds.push_back({Horse(h), slot.TanOz[1][h], std::nullopt});
      a.place.push_back({Horse(h), slot.FukuOzLow[1][h], slot.FukuOzHigh[1][h]});
    }
  } else if (kind == "waku") {
    // Brackets are limited both by kMaxBrackets and by the field size; with 6 horses, a pair whose
    // second bracket is 7 is skipped.
    const int brackets = std::min(horses, kMaxBrackets);
    for (int c = 1; c <= kWakuCount; ++c) {
      const Pair p = WakuPair(c);
      if (p.second <= brackets)
        a.odds.push_back({Format("%d-%d", p.first, p.second), slot.WakuOz[1][c], std::nullopt});
    }
  } else if (kind == "umaren" || kind == "wide") {
    for (int c = 1; c <= kUmarenCount; ++c) {
      const Pair p = UmarenPair(c);
      if (p.second > horses) continue;
      const std::string label = Horse(p.first) + "-" + Horse(p.second);
      if (kind == "umaren")
        a.odds.push_back({label, slot.UmarenOz[1][c], std::nullopt});
      else
        a.odds.push_back({label, slot.WideOzLow[1][c], slot.WideOzHigh[1][c]});
    }
  } else if (kind == "umatan") {
    for (int c = 1; c <= kUmatanCount; ++c) {
      const Pair p = UmatanPair(c);
      // Both horses are tested here, while the pair and trio branches test only the second or
      // third.
      if (p.first <= horses && p.second <= horses)
        a.odds.push_back(
            {Horse(p.first) + ">" + Horse(p.second), slot.UmatanOz[1][c], std::nullopt});
    }
  } else {
    for (int c = 1; c <= kSRFCount; ++c) {
      const Triple t = SRFTriple(c);
      if (t.third <= horses)
        a.odds.push_back({Horse(t.first) + "-" + Horse(t.second) + "-" + Horse(t.third),
                          slot.SRFOz[1][c], std::nullopt});
    }
  }
  return a;
}

nlohmann::json JsonValue(double v) {
  // Negative sentinels (withdrawn or blank) become null; other values are rounded to one decimal,
  // e.g. 12.34 gives 12.3.
  if (v < 0) return nullptr;
  return std::round(v * 10) / 10;
}
nlohmann::json JsonCell(const OddsCell& cell) {
  if (!cell.high) return JsonValue(cell.low);
  return nlohmann::json::array({JsonValue(cell.low), JsonValue(*cell.high)});
}
// In CSV a sentinel becomes an empty field; other values are printed with one decimal.
std::string CsvValue(double v) { return v < 0 ? std::string() : Format("%.1f", v); }

// Only the last four digits are used, as hour and minute: a value ending in 1435 gives "14:35".
std::string AnnouncedText(std::int64_t announced) {
  return Format("%02d:%02d", static_cast<int>(announced / 100 % 100),
                static_cast<int>(announced % 100));
}
// Reads the value as a yyyymmddhhmmss number and splits it into six fields by division; the year
// is everything above the last ten digits.
std::string FetchedText(std::int64_t f) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(f / 10000000000),
                static_cast<int>(f / 100000000 % 100), static_cast<int>(f / 1000000 % 100),
                static_cast<int>(f / 10000 % 100), static_cast<int>(f / 100 % 100),
                static_cast<int>(f % 100));
}

// The CSV header of the labels (UTF-8): a range gives two columns, 下 and 上; tanfuku's win
// columns are 単勝NN and its place columns 複勝NN下, 複勝NN上.
void AddHeaders(std::vector<std::string>& header, const std::vector<OddsCell>& cells,
                const std::string& prefix) {
  for (const OddsCell& cell : cells) {
    if (!cell.high) {
      header.push_back(prefix + cell.label);
      continue;
    }
    header.push_back(prefix + cell.label + "下");
    header.push_back(prefix + cell.label + "上");
  }
}
// Must walk the cells in the same order AddHeaders does, so each value lands under its column; a
// range adds two fields.
void AddValues(std::vector<std::string>& row, const std::vector<OddsCell>& cells) {
  for (const OddsCell& cell : cells) {
    row.push_back(CsvValue(cell.low));
    if (cell.high) row.push_back(CsvValue(*cell.high));
  }
}
std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  // Lines end in CR LF, as the help text of --format states for csv.
  return line + "\r\n";
}

}  // namespace

void RegisterSeriesCommand(CLI::App& app) {
  struct Options {
    RaceChoice race;
    std::string kind = "tanfuku";
    std::string format = "json";
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "series", "print every announcement of a race and kind kept in the odds archive");
  AddRaceOptions(*command, options->race);
  std::vector<std::string> kinds;
  for (const SeriesKind& k : kSeriesKinds) kinds.emplace_back(k.name);
  command->add_option("--kind", options->kind, "odds kind (default tanfuku)")
      ->check(CLI::IsMember(kinds));
  command->add_option("--format", options->format, "json (UTF-8, default) or csv (CP932, CR LF)")
      ->check(CLI::IsMember({"json", "csv"}));
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      SystemClock clock;
      DaySession session(app_dir, clock);
      session.Load(options->race.day);
      session.CheckRace(options->race.race);
      // The race's slot gives the field size; each announcement is read into a copy of it.
      auto slot = std::make_unique<RaceSlot>(session.day().Slots[options->race.race]);
      const std::string race_key(slot->RaceKey.view());
      // find_if cannot reach the end here, because CLI::IsMember has already checked --kind
      // against the names in kSeriesKinds.
      const int record_kind =
          std::find_if(kSeriesKinds.begin(), kSeriesKinds.end(), [&](const SeriesKind& k) {
            return options->kind == k.name;
          })->record_kind;

      OddsArchive archive;
      // Opened read-only; if the open fails, the command ends with the archive's error text.
      if (!archive.Open(app_dir, clock, ArchiveAccess::Read)) throw CliError{archive.error()};
      std::vector<ArchiveEntry> entries;
      std::vector<Announcement> announcements;
      // ReadOddsSeries calls back once for each announcement with its entry and a slot holding its
      // odds. CellsOf runs at once inside the callback, so entries and announcements stay aligned
      // by index.
      const std::string error = ReadOddsSeries(
          archive, *slot, record_kind, [&](const ArchiveEntry& entry, const RaceSlot& read) {
            entries.push_back(entry);
            announcements.push_back(CellsOf(read, options->kind));
          });
      // A non-empty error ends the command with no output, even if some announcements were already
      // read.
      if (!error.empty()) throw CliError{error};

      std::string text;
      if (options->format == "json") {
        // ordered_json keeps keys in insertion order, so labels appear in CellsOf order rather
        // than sorted.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (size_t i = 0; i < entries.size(); ++i) {
          const ArchiveEntry& entry = entries[i];
          nlohmann::ordered_json item = {{"announced", AnnouncedText(entry.announced)},
                                         {"fetched", FetchedText(entry.fetched)},
                                         {"source", std::string(ArchiveSourceName(entry.source))}};
          nlohmann::ordered_json odds = nlohmann::ordered_json::object();
          for (const OddsCell& cell : announcements[i].odds) odds[cell.label] = JsonCell(cell);
          item["odds"] = odds;
          if (options->kind == "tanfuku") {
            nlohmann::ordered_json place = nlohmann::ordered_json::object();
            for (const OddsCell& cell : announcements[i].place) place[cell.label] = JsonCell(cell);
            item["place"] = place;
          }
          list.push_back(item);
        }
        const nlohmann::ordered_json out = {
            {"race", race_key}, {"kind", options->kind}, {"announcements", list}};
        // dump(1) indents each level by one space.
        text = out.dump(1) + "\n";
      } else {
        // The columns come from the race's field, so an empty series still has its header.
        TransferOddsRecord(*slot, 1, record_kind, std::string(kWidthO[record_kind], ' '));
        // Filling snapshot 1 with an all-space record of the kind's width blanks the values;
        // CellsOf is then called only for the labels and the range shape, and these values are
        // never printed.
        const Announcement columns = CellsOf(*slot, options->kind);
        std::vector<std::string> header = {"announced", "fetched", "source"};
        // Only tanfuku's win columns get the 単勝 prefix; every other kind uses the bare labels.
        AddHeaders(header, columns.odds, options->kind == "tanfuku" ? "単勝" : "");
        AddHeaders(header, columns.place, "複勝");
        // The header is converted from UTF-8 to CP932; the rows are appended as built, without
        // conversion.
        text = Utf8ToCp932Lossy(CsvLine(header));
        for (size_t i = 0; i < entries.size(); ++i) {
          const ArchiveEntry& entry = entries[i];
          std::vector<std::string> row = {AnnouncedText(entry.announced),
                                          FetchedText(entry.fetched),
                                          std::string(ArchiveSourceName(entry.source))};
          AddValues(row, announcements[i].odds);
          AddValues(row, announcements[i].place);
          text += CsvLine(row);
        }
      }
      // Written as raw bytes rather than through PrintUtf8Line, so the CSV keeps its CP932 bytes
      // and CR LF line ends.
      std::fwrite(text.data(), 1, text.size(), stdout);
    });
  });
}

}  // namespace torvane::cli
