#include "auxiliary/companion_odds_import.h"

#include <cstdlib>
#include <system_error>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace {

// Positions of a companion record: the meeting's month-day and the announcement's month-day,
// hour and minute.
constexpr int kMeetingMonthDay = 16;
constexpr int kAnnouncedMonthDay = 28;
constexpr int kAnnouncedHour = 32;
constexpr int kAnnouncedMinute = 34;

// The planned time as minutes of the day: hours from the first two characters, minutes from the
// last two, each a number or 0.
int PlannedMinutes(std::string_view hhmm) {
  if (hhmm.size() < 2) return 0;
  return static_cast<int>(ReadInt(hhmm.substr(0, 2)) * 60 +
                          ReadInt(hhmm.substr(hhmm.size() - 2)));
}

// Every whole record of odds kind `kind` among a companion file's lines, cut to its width as the
// day file keeps it, into the batch; a torn last line is no record.
void KeepWholeRecords(CaptureBatch& batch, const std::vector<std::string>& lines, int kind) {
  const std::string kind_text = "O" + std::to_string(kind);
  const size_t width = static_cast<size_t>(kWidthO[kind]);
  for (const std::string& line : lines)
    if (line.size() >= width && line.compare(0, 2, kind_text) == 0)
      batch.Add(kind, std::string_view(line).substr(0, width));
}

}  // namespace

std::optional<size_t> ChooseCompanionRecord(std::span<const std::string> lines, int kind,
                                            int snapshot, std::string_view planned_hhmm,
                                            std::string_view post_hhmm) {
  const std::string kind_text = "O" + std::to_string(kind);
  // A whole record of the kind: a companion that stopped while writing leaves a torn last line,
  // which must not become a snapshot (nor a short line in the day's odds file).
  const size_t width = kind >= 1 && kind <= 5 ? static_cast<size_t>(kWidthO[kind]) : 0;
  auto usable = [&](const std::string& line) {
    return width > 0 && line.size() >= width && line.compare(0, 2, kind_text) == 0;
  };
  const int target = PlannedMinutes(TrimBlanks(planned_hhmm));
  long long best = 1000;
  std::optional<size_t> chosen;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (!usable(line) ||
        FieldAt(line, kMeetingMonthDay, 4) != FieldAt(line, kAnnouncedMonthDay, 4))
      continue;
    const long long t =
        ReadIntAt(line, kAnnouncedHour, 2) * 60 + ReadIntAt(line, kAnnouncedMinute, 2);
    const long long distance = std::llabs(target - t);
    if (distance < best) {
      best = distance;
      chosen = n;
    }
  }
  if (snapshot == 2 && target < 1) {
    for (size_t n = lines.size(); n-- > 0;) {
      if (usable(lines[n]) && FieldAt(lines[n], kAnnouncedHour, 4) < post_hhmm) {
        chosen = n;
        break;
      }
    }
  }
  return chosen;
}

std::optional<std::filesystem::path> CompanionFile(const std::filesystem::path& folder,
                                                   const DayData& day, int slot, int kind) {
  const std::string_view ra = day.RawRA[slot];
  const std::string_view date = FieldAt(ra, head::kYear, 8);         // yyyymmdd
  const std::string_view race = FieldAt(ra, head::kYear + 8, 8);     // vvkkddrr
  if (date.size() != 8 || race.size() != 8 || !AllDigits(date) || !AllDigits(race))
    return std::nullopt;
  return folder / std::string(date) /
         (std::string(race) + std::string(kExtOdds[kind]));
}

std::string CompanionImportMessage(const CompanionCounts& c) {
  static constexpr const char* kKindNames[6] = {"", "単複枠", "馬連", "ﾜｲﾄﾞ", "馬単", "3連複"};
  std::string utf8;
  for (int k = 1; k <= 5; ++k) {
    for (int s = 1; s <= 2; ++s)
      utf8 += std::to_string(c[k][s]) + "ﾚｰｽ分の" + kKindNames[k] + std::to_string(s) +
              "回目ｵｯｽﾞ、";
    utf8 += "\r\n";
  }
  utf8 += "を取りこみました。";
  return Utf8ToCp932Lossy(utf8);
}

CompanionImportOutcome ImportCompanionOdds(const CompanionImportRequest& request) {
  CompanionImportOutcome outcome;
  // The stored folder; the application folder itself (the default) means none was chosen.
  std::optional<std::string> folder_utf8 = Cp932ToUtf8(request.folder_setting);
  std::filesystem::path folder;
  if (folder_utf8 && !IsBlank(*folder_utf8)) folder = PathFromUtf8(*folder_utf8);
  // Compared without a trailing separator: Windows cannot examine "C:\folder\" itself.
  auto comparable = [](const std::filesystem::path& path) {
    std::filesystem::path out = path.lexically_normal();
    if (out.has_relative_path() && out.filename().empty()) out = out.parent_path();
    return out;
  };
  std::error_code ec;
  const bool is_app_dir = folder.empty() || comparable(folder) == comparable(request.app_dir) ||
                          std::filesystem::equivalent(comparable(folder), request.app_dir, ec);
  if (is_app_dir) {
    outcome.status = CompanionImportStatus::FolderNotChosen;
    outcome.message = CP932("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。");
    return outcome;
  }
  const std::optional<DayFilePaths> files =
      request.day ? DayFiles(request.data_dir, request.day_entry) : std::nullopt;
  if (!files || IsBlank(request.day_entry)) {
    outcome.status = CompanionImportStatus::NoDayLoaded;
    outcome.message = CP932("ｵｯｽﾞを読み込みたい当日の開催日ﾃﾞｰﾀを読み込んでください。");
    return outcome;
  }
  const DayData& day = *request.day;

  // The five odds files share their folder's sync.
  AtomicWriteBatch batch;
  const bool capturing = request.capture && request.capture->active();
  CaptureBatch read;  // every whole odds record of the companion files, for the archive
  for (int k = 1; k <= 5; ++k) {
    std::optional<std::vector<std::string>> day_lines;  // read when first needed
    bool day_file_failed = false;
    std::array<int, 3> imported{};
    for (int slot = 0; slot < kSlotCount && (!day_file_failed || capturing); ++slot) {
      const std::optional<std::filesystem::path> path = CompanionFile(folder, day, slot, k);
      if (!path) continue;
      const std::optional<std::string> bytes = ReadFileBytes(*path);
      if (!bytes) continue;  // no companion file: nothing to import
      const std::vector<std::string> lines = SplitLines(*bytes);
      if (capturing) KeepWholeRecords(read, lines, k);
      if (day_file_failed) continue;  // the archive still gets what the companion holds
      const RaceSlot& race = day.Slots[slot];
      const std::string_view post = FieldAt(day.RawRA[slot], ra::kPostTime, ra::kPostTimeLen);
      for (int s = 1; s <= 2; ++s) {
        const std::string_view planned = s == 1 ? race.GetTime1.view() : race.GetTime2.view();
        const std::optional<size_t> chosen = ChooseCompanionRecord(lines, k, s, planned, post);
        if (!chosen) continue;
        if (!day_lines) {
          day_lines = ReadLines(files->Odds(k));
          if (!day_lines) {
            outcome.file_errors.push_back("cannot read " + Utf8Path(files->Odds(k)));
            day_file_failed = true;
            break;
          }
        }
        const size_t line = static_cast<size_t>(2 * slot + (s - 1));
        // A short day file gets the missing lines as blanks of the record's width.
        if (day_lines->size() <= line)
          day_lines->resize(line + 1, std::string(static_cast<size_t>(kWidthO[k]), ' '));
        // The record as the day file keeps it: anything past its width is not part of it.
        (*day_lines)[line] = lines[*chosen].substr(0, static_cast<size_t>(kWidthO[k]));
        ++imported[s];
      }
    }
    if (!day_lines || day_file_failed) continue;
    std::string error;
    if (!WriteLines(files->Odds(k), *day_lines, &error)) {
      outcome.file_errors.push_back(error);
      continue;
    }
    outcome.counts[k][1] += imported[1];
    outcome.counts[k][2] += imported[2];
  }
  if (capturing)
    outcome.archive_error = request.capture->Commit(read, ArchiveSource::CompanionImport);
  outcome.message = CompanionImportMessage(outcome.counts);
  return outcome;
}

}  // namespace torvane
