// Keeping what the odds fetches read in the odds archive (AppDir/odds.sqlite, docs/archive.md):
// every odds record (O1-O5) one race's cycle delivered, or a whole companion import, committed
// as one batch with the fetch's source, whether or not the day files took the records.
//
// The archive never stops or fails a fetch. A batch that cannot be written is reported once: an
// error-log line, and the text handed back for the fetch to show as it shows its other errors;
// the failures that follow say nothing more until a batch is written again, after which the next
// failure is reported again. Every batch tries again. Records the archive refuses (not a
// well-formed odds record of their race) are named in one error-log line per batch.
//
// An archive that is missing (null), not open or open read-only (made by a newer version) means
// capture off: a commit does nothing. OpenCaptureArchive opens the application folder's archive
// for capture and says what the caller reports once at start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/odds_archive.h"
#include "shell/clock.h"
#include "shell/error_log.h"

namespace torvane {

// Opens AppDir/odds.sqlite for writing. Empty when capture can go on; otherwise the text to report
// once (CP932): the archive's error when it cannot be opened, its notice when it opened read-only.
// Either way the archive stays usable as a capture target (capture off). A build without the
// archive (ArchiveBuilt() false) leaves it closed and says nothing.
std::string OpenCaptureArchive(OddsArchive& archive, const std::filesystem::path& app_dir,
                               const Clock& clock);

// The records of one batch, gathered by the fetch that reads them (so that a fetch's records never
// mix with another's that runs meanwhile, as the window's pending messages may start one).
class CaptureBatch {
 public:
  // A delivered record (a JVRead buffer; its CR LF is dropped) kept when it is an odds record:
  // its first two bytes "O1" .. "O5". Anything else is passed over.
  void AddDelivered(std::string_view buffer);
  // A record of a known kind (1..5), kept as it is, with its own fetched time (0: the commit's).
  void Add(int kind, std::string_view record, std::int64_t fetched = 0);
  size_t size() const { return records_.size(); }

 private:
  friend class OddsCapture;
  struct Record {
    int kind = 0;
    std::string record;
    std::int64_t fetched = 0;
  };
  std::vector<Record> records_;
};

class OddsCapture {
 public:
  // archive: may be null (capture off); the error log and clock must outlive the capture.
  OddsCapture(OddsArchive* archive, ErrorLog& error_log, const Clock& clock);
  OddsCapture(const OddsCapture&) = delete;
  OddsCapture& operator=(const OddsCapture&) = delete;

  // The archive is open for writing.
  bool active() const;

  // Commits a batch's records as one batch from `source`, fetched now on the clock (records added
  // with a time of their own keep it). Returns the text (CP932) of a write failure reported by
  // this commit, for the caller to show; empty when nothing is to be shown.
  std::string Commit(const CaptureBatch& batch, ArchiveSource source);

  // A write failure is reported and no batch has been written since.
  bool failure_reported() const { return failure_reported_; }
  // Write failures reported so far (each after a success or the start).
  int failures_reported() const { return failures_reported_; }
  // What the last Commit stored: announcements new to the archive and those it already held (0
  // when nothing was written).
  int last_added() const { return last_added_; }
  int last_duplicates() const { return last_duplicates_; }

 private:
  OddsArchive* archive_;
  ErrorLog& error_log_;
  const Clock& clock_;
  bool failure_reported_ = false;
  int failures_reported_ = 0;
  int last_added_ = 0;
  int last_duplicates_ = 0;
};

}  // namespace torvane
