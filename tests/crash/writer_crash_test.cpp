// Crash consistency and write failures of the four day-file writers on a simulated meeting
// Saturday: the stored-data download, an odds fetch batch, the results download and the companion
// import. Each writer runs in a forked child that reports its atomic writes (support/
// writer_child.h).
//
// Killed at random points, a writer must leave only whole day files (every line its kind's width,
// CR LF), each the last version it finished or the one it was writing, and no temporary that the
// day list shows. On a full disk, under a file-size limit or with a read-only data folder, it must
// name the file and the reason, keep every file as it was or as last written whole, and leave no
// temporary behind.
//
// TORVANE_KILL_POINTS sets the kill points per writer (default 200); TORVANE_KILL_SEED replays the
// points of a failed run (its seed is in the failure message).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "acquire/emulated_jv_link.h"
#include "acquire/odds_fetch.h"
#include "acquire/results_download.h"
#include "acquire/stored_data_download.h"
#include "analysis/day_loader.h"
#include "auxiliary/companion_odds_import.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "service_generator.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "shell/error_log.h"
#include "shell/settings_file.h"
#include "shell/settings_keys.h"
#include "support/temp_dir.h"
#include "support/writer_child.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::ChildOptions;
using test::ChildResult;
using test::RunWriterChild;

const std::string kSaturdayUtf8 = "2026年06月06日";

// ---- The simulated Saturday, built once per test process ----

// The download window's message boxes.
struct DownloadView : StoredDataDownloadView {
  std::vector<std::string> boxes;
  void Message(std::string_view text) override { boxes.emplace_back(text); }
};
struct OddsView : OddsFetchView {};
struct ResultsView : ResultsDownloadView {};

// The stored-data download of everything since 1 June, with the service's clock at `now`. With
// `fetched_before`, the service's files are already on the machine (JV-Link keeps what an
// earlier cycle downloaded), so the run reads without a download phase and ends by filling the
// race-card files and storing "LastTime".
StoredDataDownloadOutcome Download(const fs::path& service, const fs::path& app, JapanTime now,
                                   bool fetched_before = false,
                                   std::vector<std::string>* boxes = nullptr) {
  FixedClock host{now};
  EmulatedJvLink link(service, host);
  link.JVInit(jv::kSoftwareId);
  if (fetched_before) {
    int reads = 0, downloads = 0;
    std::string last;
    if (link.JVOpen("RACE", "20260601000000", 1, reads, downloads, last) == jv::kOk) {
      for (int n = 0; n >= 0 && n < downloads;) n = link.JVStatus();
      link.JVClose();
    }
  }
  SettingsFile settings(SettingsFilePath(app));
  DownloadView view;
  StoredDataDownload download(link, settings, link.ServiceClock(), DataDir(app), view);
  StoredDataDownloadOutcome outcome =
      download.Start(JapanTime{2026, 6, 1, 0, 0, 0}, DownloadOption::Normal);
  if (boxes) *boxes = view.boxes;
  return outcome;
}

struct Saturday {
  test::TempDir root{test::FastTempBase()};
  fs::path service = root.path() / "service";
  // The week's early cards, downloaded on Friday morning.
  fs::path early = root.path() / "early";
  // The final cards (Friday evening) and every race's first odds snapshot (09:40).
  fs::path morning = root.path() / "morning";
  // The morning folder's day, loaded.
  std::unique_ptr<DayData> day = NewDayData();
  std::string entry = Utf8ToCp932Lossy(kSaturdayUtf8);
  std::vector<std::string> race_keys;  // every race of the day, in slot order
  std::string problem;                 // why the folders could not be built

  Saturday() {
    sim::SimOptions options;
    options.from = options.to = std::chrono::sys_days{std::chrono::year{2026} / 6 / 6};
    options.seed = 1;
    if (!sim::GenerateService(options, service, &problem)) return;
    for (const fs::path& app : {early, morning}) fs::create_directories(DataDir(app));
    if (!Download(service, early, JapanTime{2026, 6, 5, 10, 0, 0}).file_errors.empty() ||
        !Download(service, morning, JapanTime{2026, 6, 5, 20, 0, 0}).file_errors.empty()) {
      problem = "the downloads failed";
      return;
    }
    Deriver deriver;
    const DayLoadResult load =
        LoadDay(*day, deriver, DataDir(morning), entry, LoadSettings{}, "");
    if (load.outcome != LoadOutcome::Loaded) {
      problem = "the Saturday does not load";
      return;
    }
    for (int s = 0; s < static_cast<int>(load.race_list.size()); ++s)
      race_keys.push_back(SlotRaceKey(*day, s));
    FixedClock host{JapanTime{2026, 6, 6, 9, 40, 0}};
    EmulatedJvLink link(service, host);
    link.JVInit(jv::kSoftwareId);
    ErrorLog log(morning);
    OddsView view;
    if (!RunOddsBatch(link, OddsTargetOf(*day, DataDir(morning)), race_keys, log, host, view)
             .file_errors.empty())
      problem = "the first snapshots were not stored";
  }
};

const Saturday& Shared() {
  static const Saturday saturday;  // removed at the process's end (the children never end so)
  return saturday;
}

// ---- The writers ----

// What a writer's run gives back to the parent: "error:" + each file error of its outcome
// (UTF-8), "message:" + the closing message where there is one, "box:" + each message box and
// "log:" + each error-log line (CP932).
std::vector<std::string> Report(const std::vector<std::string>& file_errors,
                                std::string message = {}) {
  std::vector<std::string> out;
  for (const std::string& e : file_errors) out.push_back("error:" + e);
  if (!message.empty()) out.push_back("message:" + message);
  return out;
}

std::vector<std::string> RunDownload(const fs::path& app) {
  std::vector<std::string> boxes;
  std::vector<std::string> out = Report(
      Download(Shared().service, app, JapanTime{2026, 6, 7, 10, 0, 0}, true, &boxes).file_errors);
  for (const std::string& box : boxes) out.push_back("box:" + box);
  return out;
}

// The afternoon's odds of every fourth race (the kill test rewrites the day's odds files
// hundreds of times; a quarter of the batch keeps it quick).
std::vector<std::string> RunOdds(const fs::path& app) {
  const Saturday& s = Shared();
  std::vector<std::string> keys;
  for (size_t i = 0; i < s.race_keys.size(); i += 4) keys.push_back(s.race_keys[i]);
  FixedClock host{JapanTime{2026, 6, 6, 16, 30, 0}};
  EmulatedJvLink link(s.service, host);
  link.JVInit(jv::kSoftwareId);
  ErrorLog log(app);
  OddsView view;
  const OddsFetchOutcome outcome =
      RunOddsBatch(link, OddsTargetOf(*s.day, DataDir(app)), keys, log, host, view);
  std::vector<std::string> out = Report(outcome.file_errors);
  for (const std::string& line : log.lines()) out.push_back("log:" + line);
  return out;
}

std::vector<std::string> RunResults(const fs::path& app) {
  const Saturday& s = Shared();
  FixedClock host{JapanTime{2026, 6, 6, 17, 0, 0}};
  EmulatedJvLink link(s.service, host);
  link.JVInit(jv::kSoftwareId);
  ErrorLog log(app);
  ResultsView view;
  const DayFilePaths files{DataDir(app), s.entry};
  // The child has its own copy of the day: the payoff import may write into it.
  const ResultsDownloadOutcome outcome =
      RunResultsDownload(link, {s.day.get(), &files, 0, true}, log, host, view);
  std::vector<std::string> out = Report(outcome.file_errors);
  for (const std::string& line : log.lines()) out.push_back("log:" + line);
  return out;
}

std::vector<std::string> RunCompanion(const fs::path& app) {
  const Saturday& s = Shared();
  CompanionImportRequest request;
  request.day = s.day.get();
  request.day_entry = s.entry;
  request.app_dir = app;
  request.data_dir = DataDir(app);
  request.folder_setting = Utf8ToCp932Lossy((s.service / "companion").string());
  const CompanionImportOutcome outcome = ImportCompanionOdds(request);
  return Report(outcome.file_errors, outcome.message);
}

struct Writer {
  const char* name;
  fs::path Saturday::*folder;  // the application folder it starts from
  std::vector<std::string> (*run)(const fs::path& app);
  bool stores_last_time;  // a run to the end writes "LastTime" into the settings file
  // Where the user learns of a file that failed: the outcome the window shows ("error:"), a
  // message box of the writer's own ("box:"), the error log ("log:").
  const char* shown_as;
};

const Writer kWriters[] = {
    {"StoredDataDownload", &Saturday::early, &RunDownload, true, "box:"},
    {"OddsFetch", &Saturday::morning, &RunOdds, false, "log:"},
    {"ResultsDownload", &Saturday::morning, &RunResults, false, "log:"},
    {"CompanionImport", &Saturday::morning, &RunCompanion, false, "error:"},
};

void PrintTo(const Writer& writer, std::ostream* os) { *os << writer.name; }

// A fresh copy of the writer's starting folder at app.
void Reset(const fs::path& app, const Writer& writer) {
  std::error_code ec;
  fs::permissions(DataDir(app), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(app, ec);
  test::CopyTree(Shared().*writer.folder, app);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

class WriterCrash : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override { ASSERT_TRUE(Shared().problem.empty()) << Shared().problem; }

  // The writer run to its end in a child, checked like every later run.
  ChildResult FullRun() {
    Reset(app_, GetParam());
    const auto before = test::FolderDigests(data_);
    ChildResult run = RunWriterChild([this] { return GetParam().run(app_); });
    EXPECT_TRUE(run.exited_normally);
    EXPECT_EQ(Joined(run.messages).find("error:"), std::string::npos) << Joined(run.messages);
    const std::vector<std::string> faults = test::DataFolderFaults(data_, before, run);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    EXPECT_TRUE(test::Temporaries(data_).empty());
    return run;
  }

  test::TempDir work_{test::FastTempBase()};
  fs::path app_ = work_.path() / "app";
  fs::path data_ = DataDir(app_);
};

std::string WriterName(const ::testing::TestParamInfo<Writer>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(DayFileWriters, WriterCrash, ::testing::ValuesIn(kWriters), WriterName);

// ---- Killed at random points ----

TEST_P(WriterCrash, KilledAnywhereLeavesWholeFilesHoldingEveryFinishedWrite) {
  const ChildResult full = FullRun();
  const int reports = static_cast<int>(full.reports.size());
  ASSERT_GT(reports, 1);
  // Microseconds from report n (0: the start) to the next one, in the run to the end.
  std::vector<int> gap_us;
  double previous = 0;
  for (const test::WriteReport& r : full.reports) {
    gap_us.push_back(std::max(1, static_cast<int>((r.at_seconds - previous) * 1e6)));
    previous = r.at_seconds;
  }
  // A kill comes after a random report: right at it for a quarter of the points (an empty
  // temporary, or a file just replaced), else a random time before the next report is due (or a
  // little after), inside the writing of a file or the work between two files.
  const int points = EnvironmentNumber("TORVANE_KILL_POINTS", 200);
  const int fresh_seed = static_cast<int>(std::random_device{}() & 0x7fffffff);
  const unsigned seed = static_cast<unsigned>(EnvironmentNumber("TORVANE_KILL_SEED", fresh_seed));
  std::mt19937 rng(seed);

  int killed = 0, left_temporary = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int point = 0; point < points; ++point) {
    ChildOptions options;
    options.kill_after_reports = std::uniform_int_distribution<int>(0, reports - 1)(rng);
    const bool at_report = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
    const int gap = gap_us[static_cast<size_t>(*options.kill_after_reports)];
    options.kill_delay_us =
        at_report ? 0 : std::uniform_int_distribution<int>(1, gap + gap / 2)(rng);
    Reset(app_, GetParam());
    const auto before = test::FolderDigests(data_);
    const ChildResult run = RunWriterChild([this] { return GetParam().run(app_); }, options);
    const std::vector<std::string> faults = test::DataFolderFaults(data_, before, run);
    ASSERT_TRUE(faults.empty()) << "TORVANE_KILL_SEED=" << seed << ", point " << point
                                << ": killed " << options.kill_delay_us << " us after report "
                                << *options.kill_after_reports << " of " << reports
                                << Joined(faults);
    ASSERT_TRUE(run.killed || run.exited_normally) << "point " << point;
    killed += run.killed;
    if (test::Temporaries(data_).empty()) continue;
    // The day loads with the temporary beside its files (the first time one is left), and the
    // next start-up removes it, the killed writer being gone.
    if (left_temporary++ == 0) {
      std::unique_ptr<DayData> day = NewDayData();
      Deriver deriver;
      EXPECT_EQ(LoadDay(*day, deriver, data_, Shared().entry, LoadSettings{}, "").outcome,
                LoadOutcome::Loaded)
          << "point " << point;
      EXPECT_EQ(RemoveStaleTemporaries(data_), 1) << "point " << point;
      EXPECT_TRUE(test::Temporaries(data_).empty()) << "point " << point;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[   kill   ] %s: %d points (seed %u), %d killed while running, %d left a "
              "temporary; one full run %.3f s with %d reports; %.1f s in all\n",
              GetParam().name, points, seed, killed, left_temporary, full.body_seconds, reports,
              seconds);
  // The kills must mostly land while the writer runs, or the test proves little.
  EXPECT_GE(killed, points / 2);
}

// ---- Writes that fail ----

TEST_P(WriterCrash, FailedWritesNameTheFileKeepWholeFilesAndLeaveNoTemporary) {
  const ChildResult full = FullRun();
  const int writes = static_cast<int>(std::count_if(
      full.reports.begin(), full.reports.end(), [](const auto& r) { return !r.replaced; }));
  ASSERT_GT(writes, 0);
  const std::string settings_before =
      ReadFileBytes(SettingsFilePath(Shared().*GetParam().folder)).value_or("<none>");
  const std::string settings_after_full_run =
      ReadFileBytes(SettingsFilePath(app_)).value_or("<none>");
  EXPECT_EQ(settings_after_full_run != settings_before, GetParam().stores_last_time);

  struct Failure {
    const char* name;
    ChildOptions options;
    bool read_only = false;
    const char* reason;      // the system's words for it, in the message
    bool nothing_written;    // every file must be as it was
  };
  ChildOptions full_disk, half_full, size_limit, no_permission;
  full_disk.fail_from_write = 1;
  full_disk.fail_errno = ENOSPC;
  half_full.fail_from_write = writes / 2 + 1;
  half_full.fail_errno = ENOSPC;
  size_limit.file_size_limit = 64 * 1024;  // odds and venue files are larger, race cards not
  no_permission.obey_permissions = true;
  const Failure failures[] = {
      {"disk full from the first write", full_disk, false, "No space left on device", true},
      {"disk full halfway", half_full, false, "No space left on device", false},
      {"file-size limit", size_limit, false, "File too large", false},
      {"read-only data folder", no_permission, true, "Permission denied", true},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Reset(app_, GetParam());
    const auto before = test::FolderDigests(data_);
    if (f.read_only) {
      ASSERT_EQ(::chmod(data_.c_str(), 0555), 0);
    }
    const ChildResult run = RunWriterChild([this] { return GetParam().run(app_); }, f.options);
    ::chmod(data_.c_str(), 0755);

    ASSERT_TRUE(run.exited_normally);
    // The user is told which day file failed and why.
    const std::string messages = Joined(run.messages);
    const std::string reason = std::string(": ") + f.reason;
    const auto told = std::find_if(run.messages.begin(), run.messages.end(), [&](const auto& m) {
      const std::string utf8 = m.starts_with("error:") ? m : Cp932ToUtf8Lossy(m);
      return m.starts_with(GetParam().shown_as) && utf8.find("cannot ") != std::string::npos &&
             utf8.find(kSaturdayUtf8) != std::string::npos &&
             utf8.ends_with(reason);
    });
    EXPECT_TRUE(told != run.messages.end()) << "no " << GetParam().shown_as << messages;
    // A file that keeps failing is named once, not at every record, flush or race.
    std::vector<std::string> sorted = run.messages;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << messages;
    const std::vector<std::string> faults = test::DataFolderFaults(data_, before, run);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    EXPECT_TRUE(test::Temporaries(data_).empty());
    if (f.nothing_written) {
      EXPECT_EQ(test::FolderDigests(data_), before);
    }
    // Records that did not reach their files are fetched again by the next download.
    EXPECT_EQ(ReadFileBytes(SettingsFilePath(app_)).value_or("<none>"), settings_before);
  }
}

}  // namespace
}  // namespace torvane
