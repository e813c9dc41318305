/*
 * Stores JV-Link records in per-day text files: RA and HR lines in files kept sorted, SE lines at
 * fixed lines of a per-venue file, and odds records in two lines per race slot. Lines loads each
 * file into a cache on first use; the Store methods edit the lines in memory and mark the file
 * changed. Flush writes changed files and empties the cache, while Checkpoint flushes only while
 * the bytes written stay within the size of the files touched. ReadCycle drives a JV-Link read to
 * its end with a flush callback, then flushes once more.
 */
#include "acquire/day_file_store.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/atomic_file.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kZeroHead = "000000000";  // positions 3-11 of a stored RA line
constexpr int kHeadPos = 3;

// No byte but the digits 0-9 (true for an empty text).
bool DigitsOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The paths of the day named by a 16-digit race key.
std::optional<DayFilePaths> DayOfKey(const fs::path& data_dir, std::string_view race_key) {
  // A race key from which no day part can be taken gives nullopt.
  std::optional<std::string> entry = DayPartFromRaceKey(race_key);
  if (!entry) return std::nullopt;
  return DayFiles(data_dir, *entry);
}

}  // namespace

std::string_view JvRecord::RaceKey() const {
  return FieldAt(line, head::kRaceKey, head::kRaceKeyLen);
}
// The category is the byte at 1-based position head::kDataCategory, hence the -1; the line must be
// at least that long.
char JvRecord::Category() const { return line[head::kDataCategory - 1]; }
int JvRecord::Date() const { return static_cast<int>(ReadIntAt(line, head::kDate, head::kDateLen)); }
int JvRecord::Race() const { return static_cast<int>(ReadIntAt(line, head::kRaceNumber, 2)); }

std::optional<JvRecord> ParseJvRecord(std::string_view buffer) {
  // Only one trailing CR LF pair is removed, so stored lines never end in it.
  if (buffer.size() >= 2 && buffer.substr(buffer.size() - 2) == "\r\n")
    buffer.remove_suffix(2);
  const std::optional<RecordKind> kind = StorableRecordKind(buffer);
  if (!kind) return std::nullopt;
  return JvRecord{*kind, std::string(buffer)};
}

// One card for each element of day.RawRA, blank ones included, in that order; StoreOdds finds a
// record's slot by its index here.
std::vector<std::string> SlotRaceCards(const DayData& day) {
  std::vector<std::string> cards;
  cards.reserve(kSlotCount);
  for (const auto& ra : day.RawRA) cards.emplace_back(ra.view());
  return cards;
}

DayFileStore::DayFileStore(fs::path data_dir) : data_dir_(std::move(data_dir)) {}

DayFileStore::~DayFileStore() { Flush(); }

// Gives the cached lines, loading or creating them on first use. A missing file is, by if_missing,
// skipped (nullptr), started empty, or started as kSeLines lines of kWidthSE spaces. A path that
// exists but is not a regular file, or cannot be read, is reported, gives nullptr and is not
// cached, so it is tried again next time.
std::vector<std::string>* DayFileStore::Lines(const fs::path& path, IfMissing if_missing) {
  if (auto it = files_.find(path); it != files_.end()) return &it->second.lines;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    if (if_missing == IfMissing::Skip) return nullptr;
    CachedFile& file = files_[path];
    if (if_missing == IfMissing::StartBlankSe)
      file.lines.assign(kSeLines, std::string(static_cast<size_t>(kWidthSE), ' '));
    return &file.lines;
  }
  if (ec || status.type() != fs::file_type::regular) {
    AddError("cannot read " + Utf8Path(path));
    return nullptr;
  }
  std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) {
    AddError("cannot read " + Utf8Path(path));
    return nullptr;
  }
  CachedFile& file = files_[path];
  file.lines = std::move(*lines);
  // The size as loaded counts toward Checkpoint's total of touched files.
  file_sizes_[path] = LinesBytes(file.lines);
  return &file.lines;
}

void DayFileStore::MarkChanged(const fs::path& path) { files_[path].changed = true; }

void DayFileStore::AddError(std::string text) {
  // A file that fails keeps failing at every later record or flush: it is named once.
  if (std::find(errors_.begin(), errors_.end(), text) == errors_.end())
    errors_.push_back(std::move(text));
}

// Each line counts two extra bytes, e.g. two 10-byte lines give 24.
std::uintmax_t DayFileStore::LinesBytes(const std::vector<std::string>& lines) {
  std::uintmax_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;  // CR LF
  return size;
}

// Flushes only while the bytes written so far plus the changed files' sizes stay within the size
// of every touched file. For example, 3 MB written and 1 MB pending against 3.5 MB of files
// returns false without writing, so the changes wait for a later Flush.
bool DayFileStore::Checkpoint() {
  std::uintmax_t pending = 0;
  std::uintmax_t files = 0;  // every touched file at its present size
  for (const auto& [path, file] : files_) {
    const std::uintmax_t size = LinesBytes(file.lines);
    files += size;
    if (file.changed) pending += size;
  }
  // Files already flushed and dropped from the cache still count at their last written or loaded
  // size.
  for (const auto& [path, size] : file_sizes_)
    if (!files_.contains(path)) files += size;
  if (bytes_written_ + pending > files) return false;
  return Flush();
}

// Unchanged files are dropped too, so their next use reloads them from disk. A file that fails to
// write stays cached and changed, its error is kept once, and the result is false.
bool DayFileStore::Flush() {
  // The files of a flush share their folder's sync.
  AtomicWriteBatch batch;
  bool ok = true;
  for (auto it = files_.begin(); it != files_.end();) {
    if (it->second.changed) {
      std::string error;
      if (!WriteLines(it->first, it->second.lines, &error)) {
        AddError(error.empty() ? "cannot write " + Utf8Path(it->first) : error);
        ok = false;
        ++it;
        continue;
      }
      const std::uintmax_t size = LinesBytes(it->second.lines);
      bytes_written_ += size;
      file_sizes_[it->first] = size;
    }
    it = files_.erase(it);
  }
  return ok;
}

std::optional<StoredRecord> DayFileStore::StoreSorted(JvRecord& record, bool overwrite_head,
                                                      bool drop_blank_first,
                                                      IfMissing if_missing) {
  std::optional<DayFilePaths> day = DayOfKey(data_dir_, record.RaceKey());
  if (!day) return std::nullopt;
  if (overwrite_head) record.line = OverwriteAt(record.line, kHeadPos, kZeroHead);
  const bool is_ra = record.kind == RecordKind::RA;
  const fs::path path = is_ra ? day->RA() : day->HR();
  std::vector<std::string>* lines = Lines(path, if_missing);
  if (!lines) return std::nullopt;

  // The key is taken after any head overwrite, and the first line with the same key is replaced,
  // not added again.
  const std::string_view key = record.RaceKey();
  auto same_race = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) {
    return FieldAt(l, head::kRaceKey, head::kRaceKeyLen) == key;
  });
  if (same_race != lines->end()) *same_race = record.line;
  else lines->push_back(record.line);
  // Lines are sorted as whole byte strings after every store.
  std::sort(lines->begin(), lines->end());
  // Only the first line after the sort is checked, so at most one blank line is removed.
  if (drop_blank_first && !lines->empty() && IsBlank(lines->front())) lines->erase(lines->begin());
  MarkChanged(path);

  // -1 as the line index: the record's place in a sorted file is not reported.
  return StoredRecord{record.kind, day->day_entry,
                      day->day_entry + std::string(is_ra ? kExtRA : kExtHR), -1};
}

// The horse number must be all digits and from 1 to kMaxHorses, or the record is dropped.
std::optional<StoredRecord> DayFileStore::StoreSe(const JvRecord& record, IfMissing if_missing) {
  const std::string_view horse_field = FieldAt(record.line, se::kHorseNumber, se::kHorseNumberLen);
  if (!DigitsOnly(horse_field)) return std::nullopt;
  const int horse = static_cast<int>(ReadInt(horse_field));
  if (horse < 1 || horse > kMaxHorses) return std::nullopt;
  std::optional<DayFilePaths> day = DayOfKey(data_dir_, record.RaceKey());
  if (!day) return std::nullopt;
  const std::string_view track = FieldAt(record.line, head::kTrackCode, 2);
  const fs::path path = day->SE(track);
  std::vector<std::string>* lines = Lines(path, if_missing);
  if (!lines) return std::nullopt;

  const int line = (record.Race() - 1) * kMaxHorses + (horse - 1);
  // A damaged, short venue file gets its missing lines back as spaces.
  if (lines->size() < static_cast<size_t>(kSeLines))
    lines->resize(kSeLines, std::string(static_cast<size_t>(kWidthSE), ' '));
  (*lines)[static_cast<size_t>(line)] = record.line;
  MarkChanged(path);

  return StoredRecord{record.kind, day->day_entry,
                      day->day_entry + std::string(TrackName2(track)) + std::string(kExtSE),
                      line};
}

std::optional<StoredRecord> DayFileStore::StoreDownloaded(std::string_view buffer,
                                                          int start_date) {
  std::optional<JvRecord> record = ParseJvRecord(buffer);
  // Dates are compared as plain numbers: start_date 1000 keeps records dated 990 and later.
  if (!record || record->Date() < start_date - 10) return std::nullopt;
  const char category = record->Category();
  // RA and SE records of category 'A' or 'B' are not stored; HR records are stored whatever their
  // category.
  const bool local_or_overseas = category == 'A' || category == 'B';
  switch (record->kind) {
    case RecordKind::RA:
      if (local_or_overseas) return std::nullopt;
      return StoreSorted(*record, true, true, IfMissing::StartEmpty);
    case RecordKind::SE:
      if (local_or_overseas) return std::nullopt;
      return StoreSe(*record, IfMissing::StartBlankSe);
    case RecordKind::HR:
      return StoreSorted(*record, true, false, IfMissing::StartEmpty);
    default:
      return std::nullopt;
  }
}

// Result RA and SE lines only update files that already exist; result HR lines keep their head
// bytes and may start a new file.
std::optional<StoredRecord> DayFileStore::StoreResult(std::string_view buffer) {
  std::optional<JvRecord> record = ParseJvRecord(buffer);
  if (!record) return std::nullopt;
  switch (record->kind) {
    case RecordKind::RA: return StoreSorted(*record, true, true, IfMissing::Skip);
    case RecordKind::SE: return StoreSe(*record, IfMissing::Skip);
    case RecordKind::HR: return StoreSorted(*record, false, false, IfMissing::StartEmpty);
    default: return std::nullopt;
  }
}

std::optional<StoredRecord> DayFileStore::StoreOdds(std::string_view buffer,
                                                    std::span<const std::string> slot_race_cards) {
  std::optional<JvRecord> record = ParseJvRecord(buffer);
  if (!record) return std::nullopt;
  // k selects the odds file and its line width; 0 means the record is not a storable odds record.
  const int k = StorableOddsKind(record->line);
  if (k == 0) return std::nullopt;

  // Track code, meeting, day and race number (20-27) name the race within the loaded day.
  const std::string_view race = FieldAt(record->line, head::kTrackCode, 8);
  // Only the first kSlotCount cards are searched; the first card that matches gives slot s, and no
  // match drops the record.
  const size_t slots = std::min(slot_race_cards.size(), static_cast<size_t>(kSlotCount));
  size_t s = 0;
  while (s < slots && FieldAt(slot_race_cards[s], head::kTrackCode, 8) != race) ++s;
  if (s == slots) return std::nullopt;
  // The day comes from the matched card's race key, not from the odds record.
  std::optional<DayFilePaths> day =
      DayOfKey(data_dir_, FieldAt(slot_race_cards[s], head::kRaceKey, head::kRaceKeyLen));
  if (!day) return std::nullopt;
  const fs::path path = day->Odds(k);
  std::vector<std::string>* lines = Lines(path, IfMissing::Skip);
  if (!lines) return std::nullopt;

  const size_t first = 2 * s, second = 2 * s + 1;
  // The RA file grew after the odds file was made: the slot's lines are added as spaces.
  if (lines->size() < second + 1)
    lines->resize(second + 1, std::string(static_cast<size_t>(kWidthO[k]), ' '));
  int written = -1;
  // A blank first line takes the record; otherwise the second line takes it only when its own
  // announced value is smaller, and otherwise written stays -1.
  if (IsBlank((*lines)[first])) {
    (*lines)[first] = record->line;
    written = static_cast<int>(first);
  } else if (ReadIntAt((*lines)[second], odds::kAnnounced, odds::kAnnouncedLen) <
             ReadIntAt(record->line, odds::kAnnounced, odds::kAnnouncedLen)) {
    (*lines)[second] = record->line;
    written = static_cast<int>(second);
  }
  MarkChanged(path);  // saved also when the record was not newer, as every stored record is
  return StoredRecord{record->kind, day->day_entry,
                      day->day_entry + std::string(kExtOdds[k]), written};
}

// Pads an existing RA file with kWidthRA-wide blank lines up to kFilledRaLines; a missing file, or
// one already that long, is left alone.
void DayFileStore::FillRaceCardFile(std::string_view day_entry) {
  std::optional<DayFilePaths> day = DayFiles(data_dir_, day_entry);
  if (!day) return;
  const fs::path path = day->RA();
  std::vector<std::string>* lines = Lines(path, IfMissing::Skip);
  if (!lines || lines->size() >= static_cast<size_t>(kFilledRaLines)) return;
  lines->resize(kFilledRaLines, std::string(static_cast<size_t>(kWidthRA), ' '));
  MarkChanged(path);
}

// Creates each odds file kO1 to kO5 that is neither cached nor on disk, with two blank lines per
// RA line to match StoreOdds's two lines per slot.
void DayFileStore::CreateMissingOddsFiles(std::string_view day_entry) {
  std::optional<DayFilePaths> day = DayFiles(data_dir_, day_entry);
  if (!day) return;
  std::vector<std::string>* ra = Lines(day->RA(), IfMissing::Skip);
  // A missing RA file, or one under 7 lines, creates no odds file.
  if (!ra || ra->size() < 7) return;
  const size_t lines = 2 * ra->size();
  for (int k = kO1; k <= kO5; ++k) {
    const fs::path path = day->Odds(k);
    if (files_.contains(path)) continue;
    std::error_code ec;
    // A path whose existence check errors is skipped, not created.
    if (fs::exists(path, ec) || ec) continue;
    files_[path].lines.assign(lines, std::string(static_cast<size_t>(kWidthO[k]), ' '));
    MarkChanged(path);
  }
}

namespace {

int ReadCycle(JvLink& link, DayFileStore& store,
              const std::function<void(std::string_view)>& store_record,
              const std::function<void()>& process_messages) {
  // The result of ReadToEnd is returned unchanged; the final Flush writes whatever was stored
  // after the callback last ran, and its result is not checked.
  const int r = ReadToEnd(link, store_record, [&store] { store.Flush(); }, process_messages);
  store.Flush();
  return r;
}

}  // namespace

int StoreOddsRecords(JvLink& link, DayFileStore& store,
                     std::span<const std::string> slot_race_cards,
                     const std::function<void()>& process_messages,
                     const std::function<void(std::string_view)>& each_record) {
  return ReadCycle(
      link, store,
      [&](std::string_view buffer) {
        // each_record sees every record before storage, whether or not StoreOdds keeps it.
        if (each_record) each_record(buffer);
        store.StoreOdds(buffer, slot_race_cards);
      },
      process_messages);
}

int StoreResultRecords(JvLink& link, DayFileStore& store,
                       const std::function<void()>& process_messages) {
  // Records that StoreResult rejects are skipped without any report.
  return ReadCycle(
      link, store, [&](std::string_view buffer) { store.StoreResult(buffer); }, process_messages);
}

}  // namespace torvane
