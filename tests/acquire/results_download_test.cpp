// Results download: when it starts, the records it files, DLlabel and the beeps, errors of every
// operation into DLlabel and the error log, then the payoff import and the re-selection.
#include <gtest/gtest.h>

#include <algorithm>

#include "acquire/jv_result_text.h"
#include "acquire/results_download.h"
#include "analysis/day_loader.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/fake_jv_link.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using test::FakeJvLink;
using test::Key;
using test::Put;

// The date in digits, for record keys and for the JVRTOpen call; kDay below is the same day as it
// appears in file names.
constexpr std::string_view kDate = "20150607";
const std::string kDay = "2015年06月07日";  // UTF-8, as on disk

// Records the view's calls as strings. A label is stored as "label:" followed by its raw CP932
// text, so an empty "label:" event means the label was cleared.
struct RecordingView : ResultsDownloadView {
  std::vector<std::string> events;
  void Beep() override { events.push_back("beep"); }
  void StatusLabel(std::string_view t) override { events.push_back("label:" + std::string(t)); }
  void ReselectRace() override { events.push_back("reselect"); }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
};

// Converts the expected text to CP932, the form in which StatusLabel receives it, so the
// comparison is byte for byte.
std::string Label(std::string_view utf8) { return "label:" + Utf8ToCp932Lossy(utf8); }

// Nine races of 東京 with eight runners each, loaded.
struct ResultsDay {
  // Declared first because data, files and log are built from dir.path(); members are initialised
  // in declaration order, so moving dir down would read an unconstructed directory.
  test::TempDir dir;
  fs::path data = dir.path() / "Data";
  DayFilePaths files{data, Utf8ToCp932Lossy(kDay)};
  std::unique_ptr<DayData> day = NewDayData();
  FakeJvLink link;
  RecordingView view;
  // Fixed at 16:05:09; this time is why every logged error line in the tests starts "16:05:09".
  FixedClock clock{JapanTime{2015, 6, 7, 16, 5, 9}};
  // The log keeps its lines in memory and also writes them to ErrorLog.txt in the temporary
  // directory; the error test compares the two.
  ErrorLog log{dir.path()};

  // Writes a race-card file with nine cards and a Tokyo entries file holding 8 runners per race.
  // LoadDay then fills day from disk, so downloads start from a day loaded the normal way.
  ResultsDay() {
    std::vector<std::string> ra, se;
    for (int r = 1; r <= 9; ++r) {
      ra.push_back(test::RaRecord(Key(kDate, "05", r), 8));
      for (int h = 1; h <= 8; ++h) se.push_back(test::SeRecord(Key(kDate, "05", r), h));
    }
    test::WriteDayFile(data, kDay + ".jvRA", ra);
    test::WriteDayFile(data, kDay + "東京.jvSEr", test::SeFileLines(se));
    Deriver deriver;
    LoadDay(*day, deriver, data, files.day_entry, LoadSettings{}, "");
  }
  // Slot 2 holds race 3 here, which is why the default run's error texts carry the "3R" race
  // prefix.
  ResultsDownloadOutcome Run(int current_slot = 2, bool automatic = false) {
    return RunResultsDownload(link, {day.get(), &files, current_slot, automatic}, log, clock,
                              view);
  }
  // A missing file reads as {"<missing>"}, so the comparison fails with a visible value instead of
  // an empty optional.
  std::vector<std::string> Lines(const std::string& name_utf8) {
    return ReadLines(data / PathFromUtf8(name_utf8)).value_or(std::vector<std::string>{"<missing>"});
  }
};

// Overwrites the nine characters from offset 3 with a category and the date. The default category
// is '7'; FinalHr passes '2'.
std::string Delivered(std::string line, char category = '7') {
  Put(line, 3, std::string(1, category) + "20150607");
  return line;
}

// Race 2's final card, horse 3's result and the race's payoffs (win: horse 3, 280 yen).
std::string FinalRa() { return Delivered(test::RaRecord(Key(kDate, "05", 2), 8, "1100", "確定")); }
// The final place "01" is what shows up as KekkaRank[3] == 1 after the payoff import.
std::string FinalSe() {
  std::string se = Delivered(test::SeRecord(Key(kDate, "05", 2), 3));
  Put(se, se::kFinalPlace, "01");
  return se;
}
std::string FinalHr() {
  std::string hr = Delivered(test::BlankRecord(RecordKind::HR, Key(kDate, "05", 2)), '2');
  Put(hr, 103, "0300000028001");
  return hr;
}

// The cases share one ResultsDay. Blanking slot 0's card lasts beyond its iteration, so that case
// has to come last. Each case must return before touching the link or the view.
TEST(ResultsDownload, NeedsASelectedRaceAndADayWithADate) {
  ResultsDay d;
  struct Case {
    const char* name;
    bool day_files;
    int current_slot;
    bool blank_slot0;
  } cases[] = {
      {"no day selected", false, 2, false},
      {"no race selected", true, -1, false},
      {"slot 0 without a date", true, 2, true},
  };
  for (const Case& c : cases) {
    if (c.blank_slot0) d.day->RawRA[0].Blank();
    ResultsDownloadOutcome outcome = RunResultsDownload(
        d.link, {d.day.get(), c.day_files ? &d.files : nullptr, c.current_slot, false}, d.log,
        d.clock, d.view);
    EXPECT_FALSE(outcome.started) << c.name;
    EXPECT_TRUE(d.link.calls.empty()) << c.name;
    EXPECT_TRUE(d.view.events.empty()) << c.name;
  }
}

// The script is RA, then code -3, then SE, HR and end. Because SE and HR are filed after it, a -3
// between records does not stop the read. Slot 1 is race 2, and JVRTOpen gets the day's date.
TEST(ResultsDownload, FilesTheDaysResultsImportsThePayoffsAndSelectsTheRaceAgain) {
  for (bool automatic : {false, true}) {
    ResultsDay d;
    d.link.reads = {FakeJvLink::Record(FinalRa()), FakeJvLink::Code(-3),
                    FakeJvLink::Record(FinalSe()), FakeJvLink::Record(FinalHr()),
                    FakeJvLink::Code(0)};
    ResultsDownloadOutcome outcome = d.Run(1, automatic);
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(d.link.calls.front(), "JVRTOpen 0B12 20150607");
    EXPECT_EQ(d.link.Count("JVClose"), 2);  // after the reading and once more

    // A manual run beeps once after the label is cleared and once more before the re-selection.
    // The automatic expectation on the next line is the same without either beep.
    std::vector<std::string> expected = {Label("払戻データ取得中"), "beep", "label:", "beep",
                                         "reselect"};
    if (automatic) expected = {Label("払戻データ取得中"), "label:", "reselect"};
    EXPECT_EQ(d.view.events, expected) << automatic;

    std::string stored_ra = FinalRa();
    // In the stored race card the nine delivered characters become zeros. The file keeps its 9
    // lines, because race 2's card replaces line [1] instead of being appended.
    Put(stored_ra, 3, "000000000");
    EXPECT_EQ(d.Lines(kDay + ".jvRA")[1], stored_ra);
    EXPECT_EQ(d.Lines(kDay + ".jvRA").size(), 9u);
    // The entries file holds 18 lines per race. Horse h of race r is at 18 * (r - 1) + h - 1, so
    // race 2, horse 3 is at 18 + 2 = 20. This record is stored exactly as delivered.
    EXPECT_EQ(d.Lines(kDay + "東京.jvSEr")[18 + 2], FinalSe());
    EXPECT_EQ(d.Lines(kDay + ".jvHR"), std::vector<std::string>{FinalHr()});  // head as delivered

    // The payoff import ran on the new files.
    EXPECT_TRUE(d.day->Analysis[1].HaraiLoaded);
    // Slot 1 is race 2, so the payoff and result fields of race 2 land in Slots[1].
    EXPECT_EQ(d.day->Slots[1].HaraiTanYen[1], 280);
    EXPECT_EQ(d.day->Slots[1].KekkaRank[3], 1);
    EXPECT_EQ(d.log.lines().size(), 0u);
  }
}

// Only an open error carries the venue and race prefix; read and close errors show the bare result
// text. An empty read script still answers one JVRead, which is why the close case counts 1 read
// and the open case 0.
TEST(ResultsDownload, ErrorsGoToTheStatusLabelAndTheErrorLog) {
  struct Case {
    const char* name;
    int rt_open;
    std::deque<FakeJvLink::Read> reads;
    std::deque<int> closes;
    std::string text;  // UTF-8
    int reads_called;
  } cases[] = {
      {"open", -301, {}, {}, "東京 3R:払戻データ取得エラー：認証エラーが発生しました。(-301)", 0},
      {"read", 0, {FakeJvLink::Record(FinalHr()), FakeJvLink::Code(-503)}, {},
       "ファイルが見つかりません。(-503)", 2},
      {"close", 0, {}, {-201}, "(-201)", 1},
  };
  for (const Case& c : cases) {
    for (bool automatic : {false, true}) {
      ResultsDay d;
      d.link.rt_open_result = c.rt_open;
      d.link.reads = c.reads;
      d.link.close_results = c.closes;
      ResultsDownloadOutcome outcome = d.Run(2, automatic);
      EXPECT_TRUE(outcome.started);
      EXPECT_EQ(d.link.Count("JVRead"), c.reads_called) << c.name;
      // Two closes in every case, even when JVRTOpen failed, so the closing does not depend on the
      // open having worked.
      EXPECT_EQ(d.link.Count("JVClose"), 2) << c.name;
      // The error shows in DLlabel (after a beep unless automatic), then the label is cleared.
      auto at = std::find(d.view.events.begin(), d.view.events.end(), Label(c.text));
      ASSERT_NE(at, d.view.events.end()) << c.name;
      EXPECT_EQ(*(at - 1), automatic ? Label("払戻データ取得中") : "beep") << c.name;
      // The only bare "label:" event is the clearing, so the error label is never cleared and
      // shown twice.
      EXPECT_EQ(d.view.Count("label:"), 1) << c.name;
      EXPECT_EQ(d.view.events.back(), "reselect") << c.name;
      ASSERT_EQ(d.log.lines().size(), 1u) << c.name;
      // Each log line is a prefix, the clock's hh:mm:ss and the same text as the label, converted
      // to CP932.
      EXPECT_EQ(d.log.lines()[0], Utf8ToCp932Lossy("【エラー】16:05:09：" + c.text)) << c.name;
      EXPECT_EQ(ReadLines(d.dir.path() / "ErrorLog.txt"), d.log.lines()) << c.name;
    }
  }
  // A separate run checks that a read error does not roll back the payoff record already filed
  // before it.
  ResultsDay d;
  d.link.reads = {FakeJvLink::Record(FinalHr()), FakeJvLink::Code(-503)};
  d.Run();
  EXPECT_EQ(d.Lines(kDay + ".jvHR"), std::vector<std::string>{FinalHr()});  // kept
}

// A -1 from the open is shown with the open error prefix, but it is neither logged nor does it
// create ErrorLog.txt.
TEST(ResultsDownload, NoResultsOutYetShowsInTheLabelButIsNoError) {
  ResultsDay d;
  d.link.rt_open_result = -1;
  const ResultsDownloadOutcome outcome = d.Run(2, true);
  EXPECT_EQ(outcome.open_result, -1);
  EXPECT_EQ(d.view.Count(
                Label("東京 3R:払戻データ取得エラー：" +
                      Cp932ToUtf8Lossy(JvResultText("JVRTOpen", -1)))),
            1);
  EXPECT_TRUE(d.log.lines().empty());
  EXPECT_FALSE(fs::exists(d.dir.path() / "ErrorLog.txt"));
}

// The automatic results timer's test: from the first slot's post time minus the interval and
// 30 minutes (exclusive) up to 18:00 (inclusive), text comparisons of "hhnn".
TEST(ResultsDownload, AutomaticResultsRunFromBeforeTheFirstPostUntilSix) {
  ResultsDay d;
  // 15 minutes plus the fixed 30 puts the window start 45 minutes before the first post: 10:05
  // gives "0920".
  d.day->AutoRdataGetMinutes = 15;
  struct Case {
    const char* post;  // slot 0's post time
    int hour, minute;
    bool due;
  } cases[] = {
      {"1005", 9, 20, false},  // 10:05 - 45 minutes: not yet later
      {"1005", 9, 21, true},
      {"1005", 12, 0, true},
      {"1005", 18, 0, true},    // "1800" is not later than "1800"
      {"1005", 18, 1, false},
      {"1005", 23, 59, false},
      {"0010", 0, 5, true},     // "00-35": any time of day compares later
      {"    ", 10, 0, true},    // no post time: the start text is empty
  };
  for (const Case& c : cases) {
    // Each case rewrites slot 0's post time inside its card. Seconds are passed as 30 but play no
    // part, since only "hhnn" is compared.
    std::string ra0(d.day->RawRA[0].view());
    Put(ra0, ra::kPostTime, c.post);
    d.day->RawRA[0].Assign(ra0);
    EXPECT_EQ(AutomaticResultsDue(*d.day, {2015, 6, 7, c.hour, c.minute, 30}), c.due)
        << c.post << " " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace torvane
