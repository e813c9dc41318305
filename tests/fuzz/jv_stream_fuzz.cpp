// A stream of JV-Link records delivered by a fake JV-Link to the three stores that write day
// files: the stored-data download, the odds snapshots and the results download (with its payoff
// import).
//
// Input: byte 0 picks the store (modulo 3: 0 stored data, 1 odds, 2 results); the rest is the
// stream, cut after every LF: each piece is one JVRead buffer, delivered as it stands, except a
// piece starting with "#", which is a control line: "#T<text>" sets the time stamp JVOpen
// reports, "#<number>" makes JVRead return that code (-1 next file, -2 and -3 call again, below
// -3 an error). The odds and results stores write into a small generated day.
// Properties checked: no exception escapes; every day file written holds CR LF lines of exactly
// its record width; the SE file of a venue keeps 216 lines; the results download starts and
// reports no file error (its payoff import then reads what it stored).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "acquire/day_file_store.h"
#include "acquire/results_download.h"
#include "acquire/stored_data_download.h"
#include "fuzz/fuzz_day.h"
#include "fuzz/fuzz_support.h"
#include "racing/bytes.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"
#include "shell/error_log.h"
#include "support/fake_jv_link.h"

namespace {

using namespace torvane;
using test::FakeJvLink;

const FixedClock kClock({2026, 6, 6, 16, 30, 0});

struct Fixture {
  fuzz::ScratchFolder folder{"jv-stream"};
  std::filesystem::path app_dir = folder.path() / "app";
  std::filesystem::path data_dir = app_dir / "Data";
  std::filesystem::path download_dir = folder.path() / "download";  // app folder of the download
  std::unique_ptr<DayData> day = fuzz::LoadFuzzDay(data_dir);
  std::vector<fuzz::FuzzDayFile> day_files = fuzz::FuzzDayFiles();
  DayFilePaths files = *DayFiles(data_dir, fuzz::FuzzDayEntry());
  std::vector<std::string> cards = SlotRaceCards(*day);
  std::unique_ptr<DayData> scratch_day = NewDayData();

  // The generated day's files as generated, odds files empty (the odds store extends them).
  void RestoreDay() const {
    std::error_code ec;
    std::filesystem::remove_all(download_dir, ec);
    std::filesystem::create_directories(download_dir / "Data");
    for (const auto& entry : std::filesystem::directory_iterator(data_dir))
      std::filesystem::remove(entry.path(), ec);
    for (const fuzz::FuzzDayFile& f : day_files) {
      const bool odds = f.name_utf8.find(".jvO") != std::string::npos;
      fuzz::WriteScratchFile(data_dir / f.name_utf8, odds ? std::string_view() : f.bytes);
    }
    std::filesystem::remove(app_dir / "error.log", ec);
  }
};

// The fake JV-Link's script from the stream.
void Script(FakeJvLink& link, std::string_view stream) {
  link.read_count = 1;
  size_t pos = 0;
  while (pos < stream.size()) {
    size_t lf = stream.find('\n', pos);
    size_t end = lf == std::string_view::npos ? stream.size() : lf + 1;
    std::string_view piece = stream.substr(pos, end - pos);
    pos = end;
    if (!piece.empty() && piece[0] == '#') {
      std::string_view control = piece.substr(1);
      while (!control.empty() && (control.back() == '\n' || control.back() == '\r'))
        control.remove_suffix(1);
      if (!control.empty() && control[0] == 'T') {
        link.last_file_timestamp = std::string(control.substr(1));
      } else {
        long long code = ReadInt(control);
        if (code > 0) code = 0;
        if (code < -100000) code = -100000;
        if (code == -1) ++link.read_count;
        link.reads.push_back(FakeJvLink::Code(static_cast<int>(code)));
      }
      continue;
    }
    link.reads.push_back({static_cast<int>(piece.size()), std::string(piece)});
  }
}

// Every line of the file has the width; the file ends with CR LF (or is empty) and holds no other
// line break.
void CheckDayFile(const std::filesystem::path& path, size_t width) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  FUZZ_CHECK(bytes.has_value(), path.string());
  std::string_view rest = *bytes;
  size_t lines = 0;
  while (!rest.empty()) {
    size_t crlf = rest.find("\r\n");
    FUZZ_CHECK(crlf != std::string_view::npos, path.string() + ": last line without CR LF");
    std::string_view line = rest.substr(0, crlf);
    FUZZ_CHECK(line.size() == width, path.string() + ": line " + std::to_string(lines) + " is " +
                                         std::to_string(line.size()) + " bytes");
    FUZZ_CHECK(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos,
               path.string());
    rest.remove_prefix(crlf + 2);
    ++lines;
  }
  if (path.extension() == ".jvSEr") FUZZ_CHECK(lines == 216, path.string());
}

void CheckDayFiles(const std::filesystem::path& data_dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data_dir, ec)) {
    const std::string ext = entry.path().extension().string();
    size_t width = 0;
    if (ext == kExtRA) width = kWidthRA;
    if (ext == kExtSE) width = kWidthSE;
    if (ext == kExtHR) width = kWidthHR;
    for (int k = 1; k <= 5; ++k)
      if (ext == kExtOdds[k]) width = static_cast<size_t>(kWidthO[k]);
    FUZZ_CHECK(width > 0, "a file that is no day file: " + entry.path().string());
    CheckDayFile(entry.path(), width);
  }
}

void StoredData(const Fixture& fx, FakeJvLink& link) {
  SettingsFile settings(fx.download_dir / "torvane.ini");
  StoredDataDownloadView view;
  StoredDataDownload download(link, settings, kClock, fx.download_dir / "Data", view);
  download.Open();
  StoredDataDownloadOutcome outcome =
      download.Start({2026, 6, 1, 0, 0, 0}, DownloadOption::ThisWeek);
  FUZZ_CHECK(!download.running(), "the download still runs after Start");
  CheckDayFiles(fx.download_dir / "Data");
  (void)outcome;
}

void Odds(const Fixture& fx, FakeJvLink& link) {
  DayFileStore store(fx.data_dir);
  const int rc = StoreOddsRecords(link, store, fx.cards);
  FUZZ_CHECK(rc == 0 || rc < -3, std::to_string(rc));
  FUZZ_CHECK(store.Flush(), store.errors().empty() ? "" : store.errors().front());
  CheckDayFiles(fx.data_dir);
}

void Results(const Fixture& fx, FakeJvLink& link) {
  DayData& day = *fx.scratch_day;
  day = *fx.day;
  ErrorLog log(fx.app_dir);
  ResultsDownloadView view;
  ResultsDownloadRequest request;
  request.day = &day;
  request.day_files = &fx.files;
  request.current_slot = 0;
  ResultsDownloadOutcome outcome = RunResultsDownload(link, request, log, kClock, view);
  FUZZ_CHECK(outcome.started, "");
  FUZZ_CHECK(outcome.file_errors.empty(), outcome.file_errors.front());
  CheckDayFiles(fx.data_dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Fixture fx;
  if (size == 0) return 0;
  fx.RestoreDay();
  FakeJvLink link;
  Script(link, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  switch (data[0] % 3) {
    case 0: StoredData(fx, link); break;
    case 1: Odds(fx, link); break;
    default: Results(fx, link); break;
  }
  return 0;
}
