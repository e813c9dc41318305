// Stored-data download: the run's messages, labels and list lines, the download phase, errors of
// every operation, cancel in both phases, files on disk at file switches, the 36-line filling and
// "LastTime", which moves only when a read reached its end (on the emulated service: a stopped
// read and the run after it).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "acquire/emulated_jv_link.h"
#include "acquire/stored_data_download.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::FakeJvLink;
using test::Key;
using test::Put;

// Also the reading start passed to JVOpen: 2015-06-01 09:00:00 becomes "20150601090000".
constexpr std::string_view kDate = "20150607";
const std::string kDay = "2015年06月07日";  // UTF-8, as on disk
const JapanTime kFrom{2015, 6, 1, 9, 0, 0};
// The message of a run without a download whose read stopped before its end.
constexpr const char* kNotCompletelyRead =
    "データ読込みが完了していないため、取得開始日付は更新しません。次回のデータ取込で読み直します。";

// tag + ":" + the text in CP932.
std::string Ev(std::string_view tag, std::string_view utf8) {
  // The view receives text in CP932, so expected UTF-8 text is converted before being tagged.
  return std::string(tag) + ":" + Utf8ToCp932Lossy(utf8);
}

// The window as a list of events.
struct RecordingView : StoredDataDownloadView {
  // Events look like "tag:text" or a bare name, for example "download:0/100" or "busy".
  std::vector<std::string> events;
  // on_process_messages runs whenever the download yields during reading, and on_tick whenever it
  // waits during the download phase. The tests use them to look at disk between reads and to
  // cancel mid-run.
  std::function<void()> on_process_messages, on_tick;
  void Beep() override { events.push_back("beep"); }
  void Message(std::string_view t) override { events.push_back("message:" + std::string(t)); }
  void Label(std::string_view t) override { events.push_back("label:" + std::string(t)); }
  void DownloadBar(int p, int m) override {
    events.push_back("download:" + std::to_string(p) + "/" + std::to_string(m));
  }
  void ReadBar(int p, int m) override {
    events.push_back("read:" + std::to_string(p) + "/" + std::to_string(m));
  }
  void ClearList() override { events.push_back("clear"); }
  void AddListLine(std::string_view t) override { events.push_back("list:" + std::string(t)); }
  void BusyCursor(bool busy) override { events.push_back(busy ? "busy" : "normal"); }
  void ShowLastTime(std::string_view t) override { events.push_back("lasttime:" + std::string(t)); }
  void ProcessMessages() override {
    if (on_process_messages) on_process_messages();
  }
  void WaitForTick() override {
    if (on_tick) on_tick();
  }
  void DayListChanged() override { events.push_back("daylist"); }

  bool Has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  // The message events, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.rfind("message:", 0) == 0) out.push_back(e);
    return out;
  }
};

// Writes category 7 and the date 20150601 over the nine characters from offset 3, giving the
// delivered form.
std::string Delivered(std::string line) {
  Put(line, 3, "720150601");
  return line;
}
std::string Ra(int race) { return Delivered(test::RaRecord(Key(kDate, "05", race), 8)); }
std::string Se(int race, int horse) {
  return Delivered(test::SeRecord(Key(kDate, "05", race), horse));
}
std::string Hr(int race) {
  return Delivered(test::BlankRecord(RecordKind::HR, Key(kDate, "05", race)));
}
// Race-card and payoff records are stored with those nine characters zeroed; entry records are
// stored as delivered, as the Se comparisons below show.
std::string StoredForm(std::string line) {
  Put(line, 3, "000000000");
  return line;
}

struct Download {
  test::TempDir dir;
  fs::path data = dir.path() / "Data";
  SettingsFile settings{dir.path() / "torvane.ini"};
  // 2015-06-08 10:00:00. Eight days earlier, 2015-05-31 10:00:00, is what Open shows when no
  // "LastTime" is stored.
  FixedClock clock{JapanTime{2015, 6, 8, 10, 0, 0}};
  FakeJvLink link;
  RecordingView view;
  // Declared last because it keeps references to link, settings, clock, data and view, which must
  // already be constructed.
  StoredDataDownload download{link, settings, clock, data, view};

  Download() { fs::create_directories(data); }
  std::vector<std::string> Lines(const std::string& name_utf8) {
    return ReadLines(data / PathFromUtf8(name_utf8)).value_or(std::vector<std::string>{"<missing>"});
  }
  std::string LastTimeSetting() {
    return settings.ReadString(kJvDataGetLastTime.section, kJvDataGetLastTime.key, "<none>");
  }
};

TEST(StoredDataDownload, WithoutDownloadFilesEveryRecordFillsRaFilesAndStoresLastTime) {
  Download d;
  d.link.read_count = 2;
  d.link.last_file_timestamp = "20150607183000";
  // The -1 between records is a file switch. It moves the read bar from 0/2 to 1/2, and the final
  // label counts 1 file read, which is why files_read is 1. The trailing 0 ends the read.
  d.link.reads = {FakeJvLink::Record(Ra(1)), FakeJvLink::Record(Se(1, 1)), FakeJvLink::Code(-1),
                  FakeJvLink::Record(Hr(1)), FakeJvLink::Record(Ra(2)), FakeJvLink::Code(0)};
  StoredDataDownloadOutcome outcome = d.download.Start(kFrom, DownloadOption::ThisWeek);

  EXPECT_EQ(d.view.events,
            (std::vector<std::string>{
                Ev("message", "2015年06月01日09時00分00秒以降のデータ取込を開始します。データ作成"
                              "が終了するまで本ソフトを操作したり他のアプリケーションを操作する"
                              "ことは極力避けてください。"),
                "download:0/100", "read:0/100", "clear", "busy",
                Ev("label", "JVOpen正常:正常に実行されました。(0)"),
                "label:ReadCount:2, DownloadCount:0", "download:100/100",
                Ev("label", "データ読込み中．．．(0/2)"), "read:0/2",
                Ev("list", "作成済み:01R/2015年06月07日.jvRA"),
                Ev("list", "作成済み:01R/01番/2015年06月07日東京.jvSEr"), "read:1/2",
                Ev("label", "データ読込み中．．．(1/2)"),
                Ev("list", "作成済み:01R/2015年06月07日.jvHR"),
                Ev("list", "作成済み:02R/2015年06月07日.jvRA"),
                Ev("label", "データ読込み完了(1/2)"), "download:0/100", "read:0/2", "beep",
                "normal", "beep", "lasttime:2015/06/07 18:30:00", "daylist"}));
  // ThisWeek is passed as option 2 with the start time in digits. JVStatus is never called because
  // the download count is 0.
  EXPECT_EQ(d.link.calls.front(), "JVOpen RACE 20150601090000 2");
  EXPECT_EQ(d.link.calls.back(), "JVClose");
  EXPECT_EQ(d.link.Count("JVStatus"), 0);

  std::vector<std::string> ra = d.Lines(kDay + ".jvRA");
  // After the run the race-card file is filled to 36 lines. The cards stay first in race order and
  // the rest are kWidthRA spaces.
  ASSERT_EQ(ra.size(), 36u);  // filled after the run
  EXPECT_EQ(ra[0], StoredForm(Ra(1)));
  EXPECT_EQ(ra[1], StoredForm(Ra(2)));
  EXPECT_EQ(ra[35], std::string(kWidthRA, ' '));
  EXPECT_EQ(d.Lines(kDay + "東京.jvSEr")[0], Se(1, 1));
  EXPECT_EQ(d.Lines(kDay + ".jvHR"), std::vector<std::string>{StoredForm(Hr(1))});
  // The last file's time stamp "20150607183000" is reformatted as "2015/06/07 18:30:00" for the
  // setting, the picker and the outcome.
  EXPECT_EQ(d.LastTimeSetting(), "2015/06/07 18:30:00");
  EXPECT_EQ(outcome.last_time, (JapanTime{2015, 6, 7, 18, 30, 0}));
  EXPECT_EQ(outcome.files_read, 1);

  // The next run reads from the stored time; option 1 is "通常データ".
  RecordingView again;
  StoredDataDownload second{d.link, d.settings, d.clock, d.data, again};
  // Open reads back the stored time and shows it. The script is used up, so this run's JVOpen is
  // followed by one JVRead and the JVClose, putting it third from the end of the call log.
  second.Start(second.Open(), DownloadOption::Normal);
  EXPECT_EQ(again.events.front(), "lasttime:2015/06/07 18:30:00");
  EXPECT_EQ(d.link.calls[d.link.calls.size() - 3], "JVOpen RACE 20150607183000 1");
}

// With a download count, JVStatus is polled until the count reaches it. In the second case 5 is
// past 3, so the phase ends after two polls. A run with a download neither fills the race cards,
// which keep 1 line, nor stores "LastTime".
TEST(StoredDataDownload, DownloadPhasePollsStatusThenReadsWithoutFillOrLastTime) {
  struct Case {
    std::deque<int> statuses;
    int status_calls;
    std::vector<std::string> labels;  // download-phase labels
  } cases[] = {
      {{0, 1, 3}, 3, {"(0/3)", "(1/3)", "(3/3)"}},
      {{2, 5}, 2, {"(2/3)", "(5/3)"}},  // a count beyond the download count ends the phase
  };
  for (const Case& c : cases) {
    Download d;
    d.link.read_count = 3;
    d.link.download_count = 3;
    d.link.last_file_timestamp = "20150607183000";
    d.link.statuses = c.statuses;
    d.link.reads = {FakeJvLink::Record(Ra(1)), FakeJvLink::Code(0)};
    d.download.Start(kFrom, DownloadOption::ThisWeek);
    EXPECT_EQ(d.link.Count("JVStatus"), c.status_calls);
    EXPECT_TRUE(d.view.Has(Ev("label", "ダウンロード中・・・")));
    EXPECT_TRUE(d.view.Has("download:0/3"));
    for (const std::string& label : c.labels)
      EXPECT_TRUE(d.view.Has(Ev("label", "ダウンロード中．．．" + label))) << label;
    EXPECT_EQ(d.Lines(kDay + ".jvRA"), std::vector<std::string>{StoredForm(Ra(1))});
    EXPECT_EQ(d.LastTimeSetting(), "<none>");
    EXPECT_FALSE(d.view.Has("lasttime:2015/06/07 18:30:00"));
    EXPECT_EQ(d.link.Count("JVClose"), 1);
    EXPECT_TRUE(d.view.Has("daylist"));
  }
}

// An open result of -1, or an open that reports nothing to read, gives the same no-newer-data
// message. A read error adds the not-completely-read message after its own. Every case but "close
// error" scripts a close result of 0.
TEST(StoredDataDownload, ErrorsOfEveryOperationGiveTheirMessage) {
  struct Case {
    const char* name;
    int open_result, read_count, download_count;
    std::deque<int> statuses;
    std::deque<FakeJvLink::Read> reads;
    int close_result;
    std::vector<std::string> messages;  // after the start message
    int reads_called;
  } cases[] = {
      {"nothing newer", -1, 0, 0, {}, {}, 0, {Ev("message", "最新のRACEデータがありません。")}, 0},
      {"opened, nothing to read", 0, 0, 0, {}, {}, 0,
       {Ev("message", "最新のRACEデータがありません。")}, 0},
      {"open error", -301, 0, 0, {}, {}, 0,
       {Ev("message", "JVOpenエラー:認証エラーが発生しました。(-301)")}, 0},
      {"status error", 0, 2, 2, {1, -502}, {}, 0,
       {Ev("message",
           "JVStatusエラー:ダウンロードに失敗しました。（通信エラーやディスクエラーなど）(-502)")},
       0},
      {"read error", 0, 1, 0, {}, {FakeJvLink::Record(Ra(1)), FakeJvLink::Code(-402)}, 0,
       {Ev("message", "JVReadエラー:ダウンロードしたファイルサイズが異常です。(-402)"),
        Ev("message", kNotCompletelyRead)},
       2},
      {"close error", 0, 1, 0, {}, {FakeJvLink::Record(Ra(1))}, -201,
       {Ev("message", "JVCloseエラー:(-201)")}, 2},
  };
  for (const Case& c : cases) {
    Download d;
    d.link.open_result = c.open_result;
    d.link.read_count = c.read_count;
    d.link.download_count = c.download_count;
    d.link.statuses = c.statuses;
    d.link.reads = c.reads;
    d.link.close_results = {c.close_result};
    StoredDataDownloadOutcome outcome = d.download.Start(kFrom, DownloadOption::ThisWeek);
    std::vector<std::string> messages = d.view.Messages();
    // Every run begins with the start message, so it is removed before comparing.
    messages.erase(messages.begin());
    EXPECT_EQ(messages, c.messages) << c.name;
    // Every error message follows a beep; the link is closed once after every open.
    auto at = std::find(d.view.events.begin(), d.view.events.end(), c.messages[0]);
    ASSERT_NE(at, d.view.events.end()) << c.name;
    EXPECT_EQ(*(at - 1), "beep") << c.name;
    EXPECT_EQ(d.link.Count("JVClose"), 1) << c.name;
    EXPECT_EQ(d.link.Count("JVRead"), c.reads_called) << c.name;
    EXPECT_EQ(outcome.close_result, c.close_result) << c.name;
    EXPECT_TRUE(d.view.Has("daylist")) << c.name;
  }
}

// The -403 comes after two records, so both are already on disk. Entry record race 2, horse 3
// lands at 18 * 1 + 2 = 20, and the Ra(2) after the error is never read.
TEST(StoredDataDownload, ReadErrorKeepsTheRecordsStoredBeforeIt) {
  Download d;
  d.link.read_count = 1;
  d.link.reads = {FakeJvLink::Record(Ra(1)), FakeJvLink::Record(Se(2, 3)), FakeJvLink::Code(-403),
                  FakeJvLink::Record(Ra(2))};
  d.link.last_file_timestamp = "20150607183000";
  StoredDataDownloadOutcome outcome = d.download.Start(kFrom, DownloadOption::ThisWeek);
  EXPECT_EQ(outcome.read_result, -403);
  EXPECT_EQ(d.Lines(kDay + ".jvRA")[0], StoredForm(Ra(1)));
  EXPECT_EQ(d.Lines(kDay + "東京.jvSEr")[20], Se(2, 3));
  // The records after the error were never read: "LastTime" stays for the next run.
  EXPECT_EQ(d.LastTimeSetting(), "<none>");
  EXPECT_FALSE(d.view.Has("lasttime:2015/06/07 18:30:00"));
  EXPECT_EQ(d.view.Messages(),
            (std::vector<std::string>{
                d.view.Messages().front(),
                Ev("message", "JVReadエラー:ダウンロードしたファイル内容が異常です。(-403)"),
                Ev("message", kNotCompletelyRead)}));
}

TEST(StoredDataDownload, FilesOnDiskAfterAWrittenFileSwitchHoldEveryRecordSoFar) {
  Download d;
  d.link.read_count = 3;
  // The script reads as two files, each ended by -1, followed by the end. The second file repeats
  // Ra(2) and adds the payoff record.
  d.link.reads = {FakeJvLink::Record(Ra(2)), FakeJvLink::Record(Se(2, 1)),
                  FakeJvLink::Record(Ra(1)), FakeJvLink::Code(-1),
                  FakeJvLink::Record(Ra(2)), FakeJvLink::Record(Hr(2)), FakeJvLink::Code(-1),
                  FakeJvLink::Code(0)};
  // Disk state before each read, by the number of scripted answers still to come.
  std::map<size_t, std::vector<std::string>> ra_before, se_before;
  // Runs before each read, so the map key is the number of answers still to come. Four are left
  // right after the first -1, and one is left before the final 0.
  d.view.on_process_messages = [&] {
    ra_before[d.link.reads.size()] = d.Lines(kDay + ".jvRA");
    se_before[d.link.reads.size()] = d.Lines(kDay + "東京.jvSEr");
  };
  d.download.Start(kFrom, DownloadOption::ThisWeek);
  // After the first switch (four answers left) and after the second (one left).
  EXPECT_EQ(ra_before[4], (std::vector<std::string>{StoredForm(Ra(1)), StoredForm(Ra(2))}));
  // 216 lines is 12 races of 18 lines, and race 2 horse 1 sits at 18.
  ASSERT_EQ(se_before[4].size(), 216u);
  EXPECT_EQ(se_before[4][18], Se(2, 1));
  // The second file's Ra(2) replaced its line instead of adding one, so the race-card file is
  // unchanged by the second file.
  EXPECT_EQ(ra_before[1], ra_before[4]);
  EXPECT_EQ(d.Lines(kDay + ".jvHR"), std::vector<std::string>{StoredForm(Hr(2))});
}

TEST(StoredDataDownload, CancelWhileReadingStopsSavesAndCloses) {
  Download d;
  d.link.read_count = 1;
  d.link.last_file_timestamp = "20150607183000";
  d.link.reads = {FakeJvLink::Record(Ra(1)), FakeJvLink::Record(Ra(2)),
                  FakeJvLink::Record(Ra(3)), FakeJvLink::Code(0)};
  std::vector<std::string> ra_at_cancel;
  d.view.on_process_messages = [&] {
    // After two reads the hook cancels once and reads the file right after Cancel returns. The
    // check below shows that both records read so far are already on disk by then.
    if (d.link.Count("JVRead") == 2 && ra_at_cancel.empty()) {
      d.download.Cancel();
      ra_at_cancel = d.Lines(kDay + ".jvRA");
    }
  };
  StoredDataDownloadOutcome outcome = d.download.Start(kFrom, DownloadOption::ThisWeek);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(d.link.Count("JVRead"), 2);
  EXPECT_EQ(ra_at_cancel, (std::vector<std::string>{StoredForm(Ra(1)), StoredForm(Ra(2))}));
  // The cancel ends the link with JVCancel and then JVClose, with no read in between.
  const std::vector<std::string> tail(d.link.calls.end() - 2, d.link.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"JVCancel", "JVClose"}));
  EXPECT_TRUE(d.view.Has(Ev("message", "JVCancel:キャンセルされました")));
  EXPECT_TRUE(d.view.Has(Ev("label", "JVCancel:キャンセルされました")));
  // The run without a download still fills the race cards, but the read did not reach its end:
  // "LastTime" and the picker stay, and the message says so.
  EXPECT_EQ(d.Lines(kDay + ".jvRA").size(), 36u);
  EXPECT_EQ(d.LastTimeSetting(), "<none>");
  EXPECT_FALSE(d.view.Has("lasttime:2015/06/07 18:30:00"));
  EXPECT_EQ(d.view.Messages().back(), Ev("message", kNotCompletelyRead));
  EXPECT_FALSE(outcome.last_time);
}

TEST(StoredDataDownload, CancelWhileDownloadingStopsPollingAndCloses) {
  Download d;
  d.link.read_count = 3;
  d.link.download_count = 3;
  d.link.statuses = {0, 1, 1, 1, 1};
  int ticks = 0;
  // The cancel is requested on the third wait. Polling stops at two JVStatus calls and no read
  // follows.
  d.view.on_tick = [&] {
    if (++ticks == 3) d.download.Cancel();
  };
  StoredDataDownloadOutcome outcome = d.download.Start(kFrom, DownloadOption::ThisWeek);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(d.link.Count("JVStatus"), 2);
  EXPECT_EQ(d.link.Count("JVRead"), 0);
  const std::vector<std::string> tail(d.link.calls.end() - 2, d.link.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"JVCancel", "JVClose"}));
  EXPECT_TRUE(d.view.Has("daylist"));
}

// Spaces around the stamp are trimmed. An all-zero stamp, an empty one, a non-existent date (30
// February) or one short by a digit leaves the setting unwritten.
TEST(StoredDataDownload, LastTimeIsStoredOnlyFromARealTimeStamp) {
  struct Case {
    std::string stamp;
    std::string stored;
  } cases[] = {
      {"20150607183000", "2015/06/07 18:30:00"},
      {" 20150607183000 ", "2015/06/07 18:30:00"},
      {"00000000000000", "<none>"},
      {"", "<none>"},
      {"20150230120000", "<none>"},
      {"2015060718300", "<none>"},
  };
  for (const Case& c : cases) {
    Download d;
    d.link.read_count = 1;
    d.link.last_file_timestamp = c.stamp;
    d.download.Start(kFrom, DownloadOption::ThisWeek);
    EXPECT_EQ(d.LastTimeSetting(), c.stored) << c.stamp;
  }
}

// A quoted stored value is accepted. An unreadable value, such as month 13 or a word, falls back
// to the clock minus eight days as if nothing were stored. Open shows exactly one picker event
// either way.
TEST(StoredDataDownload, OpeningShowsLastTimeOrNowMinusEightDays) {
  struct Case {
    const char* stored;  // null: no setting
    JapanTime expected;
  } cases[] = {
      {nullptr, {2015, 5, 31, 10, 0, 0}},
      {"2015/06/01 09:35:10", {2015, 6, 1, 9, 35, 10}},
      {"\"2015/06/01 09:35:10\"", {2015, 6, 1, 9, 35, 10}},
      {"2015/13/01 09:35:10", {2015, 5, 31, 10, 0, 0}},
      {"yesterday", {2015, 5, 31, 10, 0, 0}},
  };
  for (const Case& c : cases) {
    Download d;
    if (c.stored) d.settings.WriteString("JvDataGet", "LastTime", c.stored);
    EXPECT_EQ(d.download.Open(), c.expected) << (c.stored ? c.stored : "none");
    EXPECT_EQ(d.view.events, std::vector<std::string>{"lasttime:" + FormatDateTime(c.expected)});
  }
}

TEST(StoredDataDownload, LinkSettingsErrorIsShown) {
  Download d;
  // With the fake's default result nothing is shown; only a failing result beeps and shows the
  // error message.
  d.download.OpenLinkSettings();
  EXPECT_TRUE(d.view.events.empty());
  d.link.settings_result = -100;
  d.download.OpenLinkSettings();
  EXPECT_EQ(d.view.events,
            (std::vector<std::string>{
                "beep", Ev("message", "JVSetUIPropertiesエラー：パラメータが不正あるいはレジストリ"
                                      "への保存に失敗しました。(-100)")}));
}

// The emulated service of a simulated weekend on one JV-Link: a first cycle downloads its files,
// so every later run reads them without a download phase, fills the race cards and decides on
// "LastTime". A run whose read stops early (a read error, a cancel) must leave "LastTime" where
// it was, so that the next run reads the same files again and ends with the day files of a run
// that was never stopped.
TEST(StoredDataDownload, AReadStoppedEarlyKeepsLastTimeAndTheNextRunBringsEveryRecord) {
  test::TempDir root;
  const fs::path service = root.path() / "service";
  sim::SimOptions options;
  // Two race days, Saturday and Sunday, generated as an emulated service in a temporary folder.
  // The Friday evening clock is shared by the link and every run.
  options.from = std::chrono::sys_days{std::chrono::year{2026} / 6 / 6};
  options.to = std::chrono::sys_days{std::chrono::year{2026} / 6 / 7};
  std::string problem;
  ASSERT_TRUE(sim::GenerateService(options, service, &problem)) << problem;
  FixedClock friday_evening{JapanTime{2026, 6, 5, 20, 0, 0}};
  EmulatedJvLink link(service, friday_evening);
  ASSERT_EQ(link.JVInit(jv::kSoftwareId), jv::kOk);

  // A run into app/Data from the picker's value, "LastTime" (a Monday before the weekend's files
  // in a new application folder); cancelled before reading record `cancel_at` when given.
  const std::string monday = "2026/06/01 00:00:00";
  struct Run {
    RecordingView view;
    StoredDataDownloadOutcome outcome;
    std::string last_time;  // the setting afterwards
    // Each stored record adds one "list:" event, so counting them counts the records stored by the
    // run.
    long stored_records() const {
      return std::count_if(view.events.begin(), view.events.end(),
                           [](const std::string& e) { return e.starts_with("list:"); });
    }
  };
  // The ini is seeded with monday only when it does not exist yet. A second run in the same folder
  // therefore starts from whatever the stopped run left. Before record cancel_at is read,
  // cancel_at - 1 records are stored, so the hook cancels there, and only once.
  auto run = [&](const fs::path& app, std::optional<int> cancel_at = std::nullopt) {
    auto r = std::make_unique<Run>();
    fs::create_directories(app / "Data");
    SettingsFile settings(app / "torvane.ini");
    if (!fs::exists(settings.path()))
      settings.WriteString(kJvDataGetLastTime.section, kJvDataGetLastTime.key, monday);
    StoredDataDownload download(link, settings, friday_evening, app / "Data", r->view);
    bool cancelled = false;
    r->view.on_process_messages = [&] {
      if (cancel_at && !cancelled && r->stored_records() == *cancel_at - 1) {
        cancelled = true;
        download.Cancel();
      }
    };
    r->outcome = download.Start(download.Open(), DownloadOption::ThisWeek);
    r->last_time =
        settings.ReadString(kJvDataGetLastTime.section, kJvDataGetLastTime.key, "<none>");
    return r;
  };
  auto day_files = [](const fs::path& app) {
    std::map<fs::path, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(app / "Data"))
      files[e.path().filename()] = ReadFileBytes(e.path()).value_or("<unreadable>");
    return files;
  };

  // The single link is shared by every run. Only this first run downloads; all later runs,
  // including the reference, read the same files without a download phase.
  ASSERT_GT(run(root.path() / "first")->outcome.download_count, 0);
  const fs::path reference = root.path() / "reference";
  const std::unique_ptr<Run> whole = run(reference);
  ASSERT_EQ(whole->outcome.download_count, 0);
  ASSERT_TRUE(whole->outcome.last_time);
  ASSERT_GT(whole->stored_records(), 4);
  ASSERT_FALSE(whole->view.Has(Ev("message", kNotCompletelyRead)));

  struct Case {
    const char* name;
    const char* faults;  // the service's faults file, or null
    std::optional<int> cancel_at;
    int read_result;
  } cases[] = {
      {"read error at the fifth record", "JVRead -403 5\r\n", std::nullopt, -403},
      {"cancel at the fifth record", nullptr, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path app = root.path() / c.name;
    if (c.faults) {
      // Read number 5 answers -403. Like the cancel at 5, this leaves exactly 4 stored records.
      ASSERT_TRUE(WriteFileAtomic(service / "faults.txt", c.faults));
    }
    const std::unique_ptr<Run> stopped = run(app, c.cancel_at);
    // Removed straight after the stopped run, so the next run in the same folder reads without the
    // fault.
    fs::remove(service / "faults.txt");
    EXPECT_EQ(stopped->outcome.download_count, 0);
    EXPECT_EQ(stopped->stored_records(), 4);
    EXPECT_EQ(stopped->outcome.read_result, c.read_result);
    EXPECT_EQ(stopped->outcome.cancelled, c.cancel_at.has_value());
    EXPECT_FALSE(stopped->outcome.last_time);
    // Still the seeded monday, which is why the next run starts from the same point and reads
    // everything again.
    EXPECT_EQ(stopped->last_time, monday);
    std::vector<std::string> shown;  // the picker: only its opening value
    for (const std::string& e : stopped->view.events)
      if (e.starts_with("lasttime:")) shown.push_back(e);
    EXPECT_EQ(shown, std::vector<std::string>{"lasttime:" + monday});
    EXPECT_EQ(stopped->view.Messages().back(), Ev("message", kNotCompletelyRead));

    // The next run starts where the stopped one did and brings every record: the day files
    // (race cards, entries and payoffs, each once) and "LastTime" of the run never stopped.
    const std::unique_ptr<Run> next = run(app);
    EXPECT_EQ(next->stored_records(), whole->stored_records());
    EXPECT_EQ(next->last_time, whole->last_time);
    // Byte-equal day files show that the re-read writes each record once, with no duplicate lines
    // left over from the stopped run.
    EXPECT_EQ(day_files(app), day_files(reference));
  }
}

}  // namespace
}  // namespace torvane
