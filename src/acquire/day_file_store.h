// The record stores of the acquisition: how delivered JV-Data records go into the day files.
//
// Three sets of rules share one store: the stored-data download (RA, SE and HR records from a
// start date on, files created as needed), the results download (RA and SE only into existing
// files, HR always) and the odds snapshots (O1-O5 only into the existing odds files of a loaded
// day, line 2s for the first snapshot and 2s + 1 for the newest later one).
//
// Every file is handled as a list of lines: load, change, save. Saving after every record would
// rewrite a 900 KB trio-odds file five times a race, so the store keeps the files it touched in
// memory and writes them, each atomically, when Flush is called: the odds and results cycles at
// every file switch, every download at its end and on cancel. The stored-data download, whose
// files rewrite the same day files again and again (early cards, final cards, results), takes a
// Checkpoint at its file switches instead, which writes only within a budget. After a flush the
// disk holds exactly what loading and saving around every record would have left; between
// flushes it holds the previous flush's state.
//
// Records that cannot be stored safely are ignored: an unknown kind, a record that is not exactly
// its kind's length, a line break inside it, a race key that is not 16 digits (the key names the
// files), a race number outside 1-12 or an SE horse number outside 1-18.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acquire/jv_link.h"
#include "racing/day_data.h"
#include "racing/records.h"

namespace torvane {

// A delivered record that passed the common checks.
struct JvRecord {
  RecordKind kind;
  std::string line;  // the record without its CR LF: exactly the kind's stored width

  std::string_view RaceKey() const;  // positions 12-27, 16 digits
  char Category() const;             // position 3
  int Date() const;                  // positions 12-19 as the number yyyymmdd
  int Race() const;                  // positions 26-27, 1..12
};

// The record in a JVRead buffer (one record ending in CR LF; a buffer without the CR LF is taken
// as it is); nullopt when it fails the common checks above.
std::optional<JvRecord> ParseJvRecord(std::string_view buffer);

// What a store call wrote.
struct StoredRecord {
  RecordKind kind;
  std::string day_entry;  // "yyyy年mm月dd日" (CP932)
  std::string file_name;  // CP932 name of the day file
  int line = -1;          // SE and odds: the 0-based line that now holds the record; -1 otherwise
                          // (and for an odds record that was not newer: the file was still saved)
};

// The loaded day's race cards by slot (RawRA 0..35; blank for an empty slot): the odds store
// finds a record's slot among them.
std::vector<std::string> SlotRaceCards(const DayData& day);

class DayFileStore {
 public:
  // Lines of the 36-line filling of a downloaded RA file.
  static constexpr int kFilledRaLines = 36;
  // Lines of a venue's SE file.
  static constexpr int kSeLines = 216;

  explicit DayFileStore(std::filesystem::path data_dir);
  // Writes what is still unwritten (best effort; call Flush to learn of failures).
  ~DayFileStore();
  DayFileStore(const DayFileStore&) = delete;
  DayFileStore& operator=(const DayFileStore&) = delete;

  // Stored-data download. start_date: yyyymmdd of the download's from-time; records dated before
  // start_date - 10 (a plain subtraction on the number) are ignored.
  // RA (category neither "A" nor "B"): positions 3-11 become "000000000"; replace the line of the
  //   same race key or append; sort; drop the first line when it is blank.
  // SE (category neither "A" nor "B"): line (race - 1) * 18 + (horse - 1) of the venue's file,
  //   created as 216 lines of spaces.
  // HR (any category): positions 3-11 become "000000000"; replace or append; sort.
  std::optional<StoredRecord> StoreDownloaded(std::string_view buffer, int start_date);

  // Results download: RA (positions 3-11 overwritten) only into an existing RA file, as above;
  // SE only into an existing venue file; HR (positions 3-11 as delivered) replace or append and
  // sort, the file created when missing.
  std::optional<StoredRecord> StoreResult(std::string_view buffer);

  // Odds records O1-O5 whose category is neither "0" nor "9": into the odds file of the first
  // slot whose RA positions 20-27 equal the record's, only when that file exists. Line 2s takes
  // the record when it is blank; otherwise line 2s + 1 takes it when the record's announcement
  // time (28-35) is later than that line's. A file shorter than 2s + 2 lines is first extended
  // with lines of spaces.
  std::optional<StoredRecord> StoreOdds(std::string_view buffer,
                                        std::span<const std::string> slot_race_cards);

  // The 36-line filling: a day's RA file of fewer than 36 lines gets lines of 1270 spaces up to
  // 36. Nothing happens to a longer file or a missing one.
  void FillRaceCardFile(std::string_view day_entry);

  // The placeholder odds files of a day load (day_loader.h), made here in memory instead, for a
  // writer of whole days that stores the snapshots into them next: each of the day's five odds
  // files that is missing gets two lines of spaces per line of its RA file, as the load would
  // create it, when the RA file has seven lines or more. Written at the next flush.
  void CreateMissingOddsFiles(std::string_view day_entry);

  // Writes every changed file atomically. False when a write failed (see errors(); the file keeps
  // its changes in memory and a later flush tries again).
  bool Flush();

  // The checkpoint of a long run (a file switch of the stored-data download): Flush, but only
  // while everything this store has written, plus the changed files, stays within the present
  // size of every file it has touched; otherwise the changes stay in memory for a later
  // checkpoint or the final Flush. A run thus writes at most twice the bytes of the files it
  // leaves, however often its records rewrite the same files, and whatever is on disk is whole
  // files as of a file switch. False when it held back or a write failed.
  bool Checkpoint();

  // Files that could not be read or written (UTF-8), in order of occurrence, each failure once.
  const std::vector<std::string>& errors() const { return errors_; }
  // The same, emptied.
  std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }

  const std::filesystem::path& data_dir() const { return data_dir_; }
  // Bytes of all files written so far.
  std::uintmax_t bytes_written() const { return bytes_written_; }

 private:
  struct CachedFile {
    std::vector<std::string> lines;
    bool changed = false;
  };
  enum class IfMissing { Skip, StartEmpty, StartBlankSe };

  // The file's lines (loaded on first use); null when it is missing and not to be created, or
  // cannot be read.
  std::vector<std::string>* Lines(const std::filesystem::path& path, IfMissing if_missing);
  void MarkChanged(const std::filesystem::path& path);
  void AddError(std::string text);

  std::optional<StoredRecord> StoreSorted(JvRecord& record, bool overwrite_head,
                                          bool drop_blank_first, IfMissing if_missing);
  std::optional<StoredRecord> StoreSe(const JvRecord& record, IfMissing if_missing);
  static std::uintmax_t LinesBytes(const std::vector<std::string>& lines);

  std::filesystem::path data_dir_;
  std::map<std::filesystem::path, CachedFile> files_;
  std::vector<std::string> errors_;
  std::uintmax_t bytes_written_ = 0;
  // Size of every file touched and no longer cached, as last read or written.
  std::map<std::filesystem::path, std::uintmax_t> file_sizes_;
};

// One read cycle after a successful JVRTOpen "0B30": every record through StoreOdds, flushing at
// file switches and at the end. process_messages runs before every read; each_record, when given,
// sees every delivered buffer first, whether the store takes it or not. Returns 0 when all was
// read, else the JVRead code below -3 that stopped it (the caller reports it).
int StoreOddsRecords(JvLink& link, DayFileStore& store,
                     std::span<const std::string> slot_race_cards,
                     const std::function<void()>& process_messages = {},
                     const std::function<void(std::string_view)>& each_record = {});

// One read cycle after a successful JVRTOpen "0B12": every record through StoreResult, flushing
// at file switches and at the end. Returns 0 or the JVRead error code, as above.
int StoreResultRecords(JvLink& link, DayFileStore& store,
                       const std::function<void()>& process_messages = {});

}  // namespace torvane
