/*
 * Collects the odds records a fetch reads in a CaptureBatch and commits them to the odds archive
 * in one call. Commit turns each record into an archive input keyed by its race key. Each input is
 * stamped with the record's own time or the commit's. Commit writes only while the archive is open
 * for writing, and keeps a flag across commits so that a run of failing batches is reported only
 * on its first.
 */
#include "acquire/odds_capture.h"


#include "racing/bytes.h"
#include "racing/cp932.h"
#include "racing/records.h"

namespace torvane {
namespace {

// The clock's time packed as a yyyymmddhhmmss decimal: each step multiplies by 100 and adds the
// next two-digit field, in 64-bit arithmetic.
std::int64_t FetchedNow(const Clock& clock) {
  const JapanTime t = clock.Now();
  return ((((t.year * 100LL + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100 +
         t.second;
}

// The odds kind named by a record's first two bytes, "O1" .. "O5"; 0 for any other record.
int DeliveredOddsKind(std::string_view record) {
  if (record.size() < 2 || record[0] != 'O' || record[1] < '1' || record[1] > '5') return 0;
  return record[1] - '0';
}

}  // namespace

std::string OpenCaptureArchive(OddsArchive& archive, const std::filesystem::path& app_dir,
                               const Clock& clock) {
  // A build without the archive captures nothing, and has nothing to say about it at every start.
  if (!ArchiveBuilt()) return {};
  if (!archive.Open(app_dir, clock, ArchiveAccess::Write)) return archive.error();
  if (archive.read_only()) return archive.notice();
  return {};
}

OddsCapture::OddsCapture(OddsArchive* archive, ErrorLog& error_log, const Clock& clock)
    : archive_(archive), error_log_(error_log), clock_(clock) {}

bool OddsCapture::active() const {
  return archive_ && archive_->is_open() && !archive_->read_only();
}

void CaptureBatch::AddDelivered(std::string_view buffer) {
  // The CR LF is dropped before the kind check, so the batch keeps the record without it.
  if (buffer.size() >= 2 && buffer.substr(buffer.size() - 2) == "\r\n") buffer.remove_suffix(2);
  const int kind = DeliveredOddsKind(buffer);
  if (kind != 0) Add(kind, buffer);
}

void CaptureBatch::Add(int kind, std::string_view record, std::int64_t fetched) {
  records_.push_back(Record{kind, std::string(record), fetched});
}

std::string OddsCapture::Commit(const CaptureBatch& records, ArchiveSource source) {
  // Reset first so that a commit that writes nothing, including one skipped just below, reads back
  // as 0 added and 0 duplicates.
  last_added_ = 0;
  last_duplicates_ = 0;
  if (!active() || records.records_.empty()) return {};
  const std::int64_t now = FetchedNow(clock_);
  std::vector<ArchiveInput> batch;
  batch.reserve(records.records_.size());
  for (const CaptureBatch::Record& r : records.records_)
    batch.push_back(ArchiveInput{FieldAt(r.record, head::kRaceKey, head::kRaceKeyLen), r.kind,
                                 r.record, source, r.fetched != 0 ? r.fetched : now});
  const ArchiveAppendOutcome outcome = archive_->AppendBatch(batch);
  last_added_ = outcome.added;
  last_duplicates_ = outcome.duplicates;

  // One line per batch, however many records were refused: the count and the first refusal's text.
  if (!outcome.refusals.empty()) {
    std::string text = Utf8ToCp932Lossy("ｵｯｽﾞ履歴（odds.sqlite）に保存しなかったﾚｺｰﾄﾞが" +
                                        std::to_string(outcome.refusals.size()) + "件あります：") +
                       outcome.refusals.front();
    error_log_.AddError(clock_, text);
  }
  if (outcome.ok()) {
    failure_reported_ = false;
    return {};
  }
  if (failure_reported_) return {};
  failure_reported_ = true;
  ++failures_reported_;
  error_log_.AddError(clock_, outcome.error);
  return outcome.error;
}

}  // namespace torvane
