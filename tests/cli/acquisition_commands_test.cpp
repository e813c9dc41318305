// torvane-cli download, results and video end to end against the emulated JV-Link of a simulated
// meeting weekend (Saturday 6 and Sunday 7 June 2026): the week's cards on the Friday evening,
// the Saturday's results late on the Saturday, the video of a listed race on the shared clock;
// the option and service-folder defaults; failures on standard error with a non-zero exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "acquire/jv_link.h"
#include "acquire/jv_result_text.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "support/environment.h"
#include "support/fake_jvlink_registration.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "support/unused_port.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr const char* kSaturday = "2026年06月06日";
constexpr const char* kSunday = "2026年06月07日";
struct WeekendDay {
  const char* entry;  // the day list's entry (UTF-8)
  const char* date;   // yyyymmdd
};
constexpr WeekendDay kWeekend[] = {{kSaturday, "20260606"}, {kSunday, "20260607"}};
constexpr const char* kFridayEvening = "2026-06-05 20:00";
constexpr const char* kFromTime = "2026/06/01 00:00:00";

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

std::vector<std::string> Lines(const fs::path& file) {
  return ReadLines(file).value_or(std::vector<std::string>{});
}

// Non-blank lines of a list file of the service folder.
std::vector<std::string> ListLines(const fs::path& file) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(file))
    if (!TrimBlanks(line).empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

class AcquisitionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    options.from = sys_days{year{2026} / June / 6};
    options.to = sys_days{year{2026} / June / 7};
    options.seed = 1;
    std::string error;
    ASSERT_TRUE(sim::GenerateService(options, service_, &error)) << error;
  }

  test::CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-dir", app_.path().string()});
    return test::RunCli(args);
  }
  // A command with the service folder and a clock standing still at `clock`.
  test::CliRun RunAt(std::vector<std::string> args, const std::string& clock) {
    args.insert(args.end(), {"--service", service_.string(), "--clock", clock, "--speed", "0"});
    return Run(args);
  }
  test::CliRun DownloadTheWeek() {
    return RunAt({"download", "--from", kFromTime}, kFridayEvening);
  }

  fs::path Data(const std::string& name_utf8) const { return app_.path() / "Data" / PathFromUtf8(name_utf8); }

  // The race keys (16 characters) of a day in the service's schedule, in key order.
  std::vector<std::string> ScheduledRaces(std::string_view yyyymmdd) const {
    std::vector<std::string> keys;
    for (const std::string& line : ListLines(service_ / "realtime" / "schedule.txt"))
      if (line.compare(0, 8, yyyymmdd) == 0) keys.push_back(line.substr(0, 16));
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  test::TempDir app_;
  test::TempDir service_dir_;
  fs::path service_ = service_dir_.path() / "service";
};

TEST_F(AcquisitionCommandsTest, WeekendCardsResultsAndVideo) {
  // Friday evening: both days' early cards and Saturday's final card are out (three files), the
  // Sunday's final card not yet.
  test::CliRun download = DownloadTheWeek();
  ASSERT_EQ(download.exit_code, 0) << download.err;
  EXPECT_EQ(download.err, "");
  EXPECT_EQ(
      download.out,
      "2026年06月01日00時00分00秒以降のデータ取込を開始します。データ作成が終了するまで本ソフトを"
      "操作したり他のアプリケーションを操作することは極力避けてください。\n"
      "JVOpen正常:" +
          Utf8(JvResultText("JVOpen", 0)) +
          "\n"
          "ReadCount:3, DownloadCount:3\n"
          "ダウンロード中・・・\n"
          "ダウンロード中．．．(1/3)\n"
          "ダウンロード中．．．(2/3)\n"
          "ダウンロード中．．．(3/3)\n"
          "データ読込み中．．．(0/3)\n"
          "データ読込み中．．．(1/3)\n"
          "データ読込み中．．．(2/3)\n"
          "データ読込み完了(2/3)\n");

  // One RA line per scheduled race of each day, in key order, and the day list.
  for (const WeekendDay& day : kWeekend) {
    SCOPED_TRACE(day.entry);
    std::vector<std::string> keys;
    for (const std::string& line : Lines(Data(std::string(day.entry) + ".jvRA"))) {
      if (TrimBlanks(line).empty()) continue;
      EXPECT_EQ(line.size(), static_cast<size_t>(kWidthRA));
      keys.emplace_back(FieldAt(line, head::kRaceKey, head::kRaceKeyLen));
    }
    EXPECT_EQ(keys, ScheduledRaces(day.date));
    ASSERT_FALSE(keys.empty());
    const std::string venue = Utf8(TrackName2(keys.front().substr(8, 2)));
    EXPECT_EQ(Lines(Data(std::string(day.entry) + venue + ".jvSEr")).size(), 216u);
  }
  test::CliRun days = Run({"days"});
  EXPECT_EQ(days.exit_code, 0) << days.err;
  EXPECT_EQ(days.out, std::string(kSunday) + "\n" + kSaturday + "\n");

  // Late on the Saturday every race's results are out: one payoff line per race.
  const std::vector<std::string> saturday = ScheduledRaces("20260606");
  test::CliRun results = RunAt({"results", "--day", kSaturday}, "2026-06-06 21:00");
  EXPECT_EQ(results.exit_code, 0) << results.err;
  EXPECT_EQ(results.out, "払戻データ取得中\n");
  EXPECT_EQ(results.err, "");
  std::vector<std::string> paid;
  for (const std::string& line : Lines(Data(std::string(kSaturday) + ".jvHR")))
    paid.emplace_back(FieldAt(line, head::kRaceKey, head::kRaceKeyLen));
  EXPECT_EQ(paid, saturday);

  // Video: race-list position n is the n-th race of the day; one race with a video, one without.
  const std::vector<std::string> listed = ListLines(service_ / "video" / "races.txt");
  auto video_key = [](const std::string& race_key) {  // yyyymmdd, track, race number
    return race_key.substr(0, 10) + race_key.substr(14, 2);
  };
  std::optional<size_t> with_video, without_video;
  for (size_t n = 0; n < saturday.size(); ++n) {
    const bool has =
        std::find(listed.begin(), listed.end(), video_key(saturday[n])) != listed.end();
    if (has && !with_video) with_video = n;
    if (!has && !without_video) without_video = n;
  }
  ASSERT_TRUE(with_video && without_video);
  const std::string key = video_key(saturday[*with_video]);
  test::CliRun play = RunAt({"video", "--day", kSaturday, "--race", std::to_string(*with_video)},
                            "2026-06-06 21:05:30");
  EXPECT_EQ(play.exit_code, 0) << play.err;
  EXPECT_EQ(play.out, "");
  const fs::path play_log = service_ / "video" / "play-log.txt";
  EXPECT_EQ(Lines(play_log), std::vector<std::string>{"2026/06/06 21:05:30 " + key});

  test::CliRun none = RunAt({"video", "--day", kSaturday, "--race", std::to_string(*without_video)},
                            "2026-06-06 21:06");
  EXPECT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "このレースの映像はありません。\n");
  EXPECT_EQ(Lines(play_log).size(), 1u);
}

TEST_F(AcquisitionCommandsTest, DownloadOptionAndFromTime) {
  // The Tuesday after: the weekend belongs to last week.
  const std::string tuesday = "2026-06-09 10:00";
  test::CliRun this_week = RunAt({"download", "--from", kFromTime}, tuesday);
  EXPECT_EQ(this_week.exit_code, 0) << this_week.err;
  EXPECT_NE(this_week.out.find("\n最新のRACEデータがありません。\n"), std::string::npos)
      << this_week.out;
  EXPECT_FALSE(fs::exists(Data(std::string(kSaturday) + ".jvRA")));

  test::CliRun normal = RunAt({"download", "--from", kFromTime, "--option", "1"}, tuesday);
  EXPECT_EQ(normal.exit_code, 0) << normal.err;
  EXPECT_NE(normal.out.find("\nReadCount:6, DownloadCount:6\n"), std::string::npos) << normal.out;
  for (const WeekendDay& day : kWeekend)
    EXPECT_EQ(Lines(Data(std::string(day.entry) + ".jvHR")).size(), ScheduledRaces(day.date).size())
        << day.entry;

  EXPECT_NE(RunAt({"download", "--option", "3"}, tuesday).exit_code, 0);

  // Without --from the download starts where the window's picker opens: with no LastTime stored,
  // now minus 8 days.
  test::CliRun from_picker = RunAt({"download"}, kFridayEvening);
  EXPECT_EQ(from_picker.exit_code, 0) << from_picker.err;
  EXPECT_EQ(from_picker.out.rfind("2026年05月28日20時00分00秒以降のデータ取込を開始します。", 0),
            0u)
      << from_picker.out;
}

TEST_F(AcquisitionCommandsTest, ServiceFolderFromOptionThenEnvironmentThenAppDir) {
  const fs::path in_app_dir = app_.path() / "service";
  fs::rename(service_, in_app_dir);
  const std::vector<std::string> clock = {"--clock", kFridayEvening, "--speed", "0"};
  auto download = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"download", "--from", kFromTime};
    args.insert(args.end(), clock.begin(), clock.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  };
  const std::string missing = (app_.path() / "missing").string();
  const std::string not_found =
      "JVOpenエラー:" + Utf8(JvResultText("JVOpen", jv::kServerNotFound)) + "\n";

  test::UnsetEnvironment("TORVANE_SERVICE_DIR");
  test::CliRun from_app_dir = download({});
  EXPECT_EQ(from_app_dir.exit_code, 0) << from_app_dir.err;
  EXPECT_NE(from_app_dir.out.find("ReadCount:3"), std::string::npos);

  test::SetEnvironment("TORVANE_SERVICE_DIR", missing);
  test::CliRun from_environment = download({});
  test::CliRun from_option = download({"--service", in_app_dir.string()});
  test::UnsetEnvironment("TORVANE_SERVICE_DIR");
  EXPECT_EQ(from_environment.exit_code, 1);
  EXPECT_EQ(from_environment.err, not_found);
  EXPECT_EQ(from_option.exit_code, 0) << from_option.err;
}

TEST_F(AcquisitionCommandsTest, AcquisitionOptionsBeforeOrAfterTheCommand) {
  const std::vector<std::string> options = {"--service", service_.string(), "--clock",
                                            kFridayEvening, "--speed", "0"};
  std::vector<std::string> before = options;
  before.insert(before.end(), {"download", "--from", kFromTime});
  test::CliRun first = Run(before);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const std::string cards = Lines(Data(std::string(kSaturday) + ".jvRA")).front();

  // The same download with the options after the command, and split over both places.
  fs::remove_all(app_.path() / "Data");
  test::CliRun after = DownloadTheWeek();
  ASSERT_EQ(after.exit_code, 0) << after.err;
  EXPECT_EQ(after.out, first.out);
  fs::remove_all(app_.path() / "Data");
  test::CliRun split = Run({"--clock", kFridayEvening, "download", "--from", kFromTime, "--service",
                            service_.string(), "--speed", "0"});
  ASSERT_EQ(split.exit_code, 0) << split.err;
  EXPECT_EQ(split.out, first.out);
  EXPECT_EQ(Lines(Data(std::string(kSaturday) + ".jvRA")).front(), cards);

  // After the command wins: a missing service folder before it is not used.
  test::CliRun both = Run({"--service", (app_.path() / "missing").string(), "results", "--day",
                           kSaturday, "--service", service_.string(), "--clock",
                           "2026-06-06 08:00", "--speed", "0"});
  EXPECT_EQ(both.exit_code, 0) << both.err;

  // An unknown option is named, with where to read the command's options.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"download", "--form", kFromTime},
       "The following arguments were not expected: 2026/06/01 00:00:00 --form\n"
       "Run 'torvane-cli download --help' for the options.\n"},
      {{"--speed", "2", "video", "--day", kSaturday, "--race", "0"},
       "--speed は --clock と一緒に指定してください。\n"},
  };
  for (const Case& c : cases) {
    test::CliRun run = Run(c.args);
    EXPECT_NE(run.exit_code, 0) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
  }
}

// JV-Link's settings dialog: closed quietly, or its error code named.
TEST_F(AcquisitionCommandsTest, JvLinkSettingsOpensTheDialogOrSaysWhyNot) {
  test::CliRun shown = RunAt({"jvlink-settings"}, kFridayEvening);
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out + shown.err, "");

  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt", "JVSetUIProperties -100 1\r\n"));
  test::CliRun refused = RunAt({"jvlink-settings"}, kFridayEvening);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "JVSetUIPropertiesエラー：" + Utf8(JvResultText("JVSetUIProperties", -100)) + "\n");
}

#ifdef _WIN32
// The JV-Link control through COM (the test server in this build's Wine prefix, the same service
// behind it): the week's cards, Saturday morning's odds of every race, its results and the video of
// a race with one and of a race without give the output and the day files of the emulated run.
TEST_F(AcquisitionCommandsTest, TheComControlGivesTheDayFilesOfTheService) {
  ASSERT_TRUE(test::RegisterFakeJvLink());
  test::SetEnvironment("TORVANE_SERVICE_DIR", service_.string());
  test::TempDir com_app;
  auto run_both = [&](std::vector<std::string> args, const std::string& start,
                      const std::string& clock) {
    // The test server's service runs on the settings' clock, the command on the same start.
    ASSERT_TRUE(WriteFileAtomic(service_ / "service.ini",
                                "[Clock]\r\nStart=" + start + "\r\nSpeed=0.001\r\n"));
    args.insert(args.end(), {"--clock", clock, "--speed", "0"});
    std::vector<std::string> direct = args;
    direct.insert(direct.end(), {"--service", service_.string()});
    test::CliRun emulated = Run(direct);
    ASSERT_EQ(emulated.exit_code, 0) << emulated.err;
    std::vector<std::string> com = {"--app-dir", com_app.path().string()};
    com.insert(com.end(), args.begin(), args.end());
    com.insert(com.end(), {"--jvlink", "com"});
    test::CliRun through_com = test::RunCli(com);
    ASSERT_EQ(through_com.exit_code, emulated.exit_code) << through_com.err;
    EXPECT_EQ(through_com.out, emulated.out);
    EXPECT_EQ(through_com.err, emulated.err);
  };
  run_both({"download", "--from", kFromTime}, "20260605200000", kFridayEvening);
  run_both({"odds", "--day", kSaturday, "--races", "all"}, "20260606094000", "2026-06-06 09:40");
  run_both({"results", "--day", kSaturday}, "20260606170000", "2026-06-06 17:00");
  const std::vector<std::string> saturday = ScheduledRaces("20260606");
  const std::vector<std::string> listed = ListLines(service_ / "video" / "races.txt");
  std::optional<size_t> with_video, without_video;
  for (size_t n = 0; n < saturday.size(); ++n) {
    const std::string key = saturday[n].substr(0, 10) + saturday[n].substr(14, 2);
    const bool has = std::find(listed.begin(), listed.end(), key) != listed.end();
    if (has && !with_video) with_video = n;
    if (!has && !without_video) without_video = n;
  }
  ASSERT_TRUE(with_video && without_video);
  const fs::path play_log = service_ / "video" / "play-log.txt";
  run_both({"video", "--day", kSaturday, "--race", std::to_string(*with_video)}, "20260606210000",
           "2026-06-06 21:00");
  run_both({"video", "--day", kSaturday, "--race", std::to_string(*without_video)},
           "20260606210100", "2026-06-06 21:01");
  // The race with a video played once through each link, the other not at all.
  const std::vector<std::string> played = Lines(play_log);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], played[1]);
  test::UnsetEnvironment("TORVANE_SERVICE_DIR");
  for (const auto& entry : fs::directory_iterator(app_.path() / "Data")) {
    SCOPED_TRACE(Utf8Path(entry.path()));
    const fs::path other = com_app.path() / "Data" / entry.path().filename();
    EXPECT_EQ(ReadFileBytes(other), ReadFileBytes(entry.path()));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(com_app.path() / "Data"), fs::directory_iterator()),
            std::distance(fs::directory_iterator(app_.path() / "Data"), fs::directory_iterator()));
}
#else
TEST_F(AcquisitionCommandsTest, TheComControlIsWindowsOnly) {
  test::CliRun run = Run({"download", "--jvlink", "com", "--clock", kFridayEvening});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.err, "--jvlink com は Windows でのみ使えます。\n");
}
#endif

TEST_F(AcquisitionCommandsTest, FailuresGoToStandardErrorWithNonZeroExit) {
  ASSERT_EQ(DownloadTheWeek().exit_code, 0);
  const std::vector<std::string> saturday = ScheduledRaces("20260606");
  ASSERT_FALSE(saturday.empty());
  const std::string first_race =
      Utf8(TrackName2(saturday[0].substr(8, 2))) + Utf8(PadInt(saturday[0].substr(14, 2))) + "R";
  const std::string missing = (app_.path() / "missing").string();
  const fs::path refusing = service_dir_.path() / "refusing";
  fs::create_directories(refusing);
  ASSERT_TRUE(WriteFileAtomic(refusing / "faults.txt", "JVInit -101\r\n"));
  const fs::path in_maintenance = service_dir_.path() / "maintenance";
  fs::create_directories(in_maintenance);
  ASSERT_TRUE(WriteFileAtomic(in_maintenance / "faults.txt", "JVRTOpen -504\r\n"));
  const std::string refused = Utf8(JvResultText("JVRTOpen", jv::kMaintenance));

  struct Case {
    std::vector<std::string> args;
    std::string clock;  // empty: no clock options
    std::string out;    // standard output
    std::string err;    // the start of standard error
  };
  const std::string start_message =
      "2026年06月01日00時00分00秒以降のデータ取込を開始します。データ作成が終了するまで本ソフトを"
      "操作したり他のアプリケーションを操作することは極力避けてください。\n";
  const Case cases[] = {
      {{"download", "--from", kFromTime, "--service", missing},
       kFridayEvening,
       start_message,
       "JVOpenエラー:" + Utf8(JvResultText("JVOpen", jv::kServerNotFound)) + "\n"},
      {{"download", "--from", "2026-06-01 00:00:00"}, kFridayEvening, "", "--from"},
      {{"download", "--from", kFromTime, "--service", refusing.string()},
       kFridayEvening,
       "",
       "JVInitエラーが発生しました。：-101\n"},
      {{"results", "--day", kSaturday, "--service", in_maintenance.string()},
       "2026-06-06 08:00",
       "払戻データ取得中\n",
       first_race + ":払戻データ取得エラー：" + refused + "\n"},
      {{"results", "--day", "2026年06月08日"},
       kFridayEvening,
       "",
       Utf8Path(app_.path() / "Data" / PathFromUtf8("2026年06月08日.jvRA")) + "が見つかりません。\n"},
      {{"video", "--day", kSaturday, "--race", "99"},
       kFridayEvening,
       "",
       "レース一覧に位置 99 のレースはありません"},
      {{"video", "--day", kSaturday, "--race", "0", "--service", missing},
       kFridayEvening,
       "",
       "JVMVCheckエラー:" + Utf8(JvResultText("JVMVCheck", jv::kServerNotFound)) + "\n"},
      {{"video", "--day", kSaturday, "--race", "0"}, "2026-02-30 10:00", "", "--clock"},
      {{"video", "--day", kSaturday, "--race", "0", "--speed", "2"}, "", "", "--speed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (std::find(args.begin(), args.end(), "--service") == args.end())
      args.insert(args.end(), {"--service", service_.string()});
    if (!c.clock.empty()) args.insert(args.end(), {"--clock", c.clock});
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    test::CliRun run = Run(args);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
  // The results download's error also went to the error log.
  const std::vector<std::string> log = Lines(app_.path() / "ErrorLog.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(Utf8(log.back()), "【エラー】08:00:00：" + first_race + ":払戻データ取得エラー：" + refused);

  // Before the first race's results are out there is nothing to deliver: shown, but no error.
  test::CliRun early = Run({"results", "--day", kSaturday, "--service", service_.string(),
                            "--clock", "2026-06-06 08:00"});
  EXPECT_EQ(early.exit_code, 0) << early.err;
  EXPECT_EQ(early.out, "払戻データ取得中\n" + first_race + ":払戻データ取得エラー：" +
                           Utf8(JvResultText("JVRTOpen", jv::kNoData)) + "\n");
  auto errors = [](const std::vector<std::string>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return Utf8(line).starts_with("【エラー】");
    });
  };
  EXPECT_EQ(errors(Lines(app_.path() / "ErrorLog.txt")), errors(log));  // only start lines added

  // A read error stops the download: its message on standard error, the progress on output.
  ASSERT_TRUE(WriteFileAtomic(service_ / "faults.txt", "JVRead -502 5\r\n"));
  test::CliRun broken = DownloadTheWeek();
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_EQ(broken.err, "JVReadエラー:" + Utf8(JvResultText("JVRead", jv::kDownloadFailed)) + "\n");
  EXPECT_NE(broken.out.find("データ読込み中．．．(0/3)\n"), std::string::npos) << broken.out;
  EXPECT_EQ(broken.out.find("データ読込み完了"), std::string::npos) << broken.out;
}

// The setting [JVLink] Connection (and TokenFile) of the application folder's torvane.ini chooses
// the JV-Link when the command line does not: a bridge nobody listens at gives the JVInit error
// exit --jvlink gives; --service and --jvlink win over it; a malformed or unusable setting is
// named in the message.
TEST_F(AcquisitionCommandsTest, TheSettingChoosesTheJvLinkUnlessTheCommandLineDoes) {
  test::UnsetEnvironment("TORVANE_SERVICE_DIR");
  const std::string url = test::UnusedBridgeUrl();
  const std::vector<std::string> download = {"download", "--from", kFromTime, "--clock",
                                             kFridayEvening, "--speed", "0"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = download;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  auto set = [&](const std::string& ini) {
    ASSERT_TRUE(WriteFileAtomic(app_.path() / "torvane.ini", Utf8ToCp932Lossy(ini)));
  };
  test::CliRun by_option = Run(with({"--jvlink", url}));
  EXPECT_EQ(by_option.exit_code, 1);
  ASSERT_TRUE(by_option.err.starts_with("JVInitエラーが発生しました。：-411 (")) << by_option.err;

  set("[JVLink]\r\nConnection=" + url + "\r\n");
  test::CliRun by_setting = Run(download);
  EXPECT_EQ(by_setting.exit_code, by_option.exit_code);
  EXPECT_EQ(by_setting.err, by_option.err);
  EXPECT_EQ(by_setting.out, by_option.out);

  const std::string missing = Utf8Path(app_.path() / "missing-token");
  struct Case {
    std::string ini;
    std::vector<std::string> extra;
    std::string err;  // the start of standard error
  } cases[] = {
      {"[JVLink]\r\nConnection=" + url + "\r\nTokenFile=" + missing + "\r\n",
       {},
       "設定ファイル torvane.ini の [JVLink] TokenFile を読めません: " + missing + "\n"},
      // --token-file goes with the setting's bridge and replaces its token file.
      {"[JVLink]\r\nConnection=" + url + "\r\n",
       {"--token-file", missing},
       "--token-file を読めません: " + missing + "\n"},
      {"[JVLink]\r\nConnection=tcp://nowhere\r\n",
       {},
       "設定ファイル torvane.ini の [JVLink] Connection が正しくありません（auto、emulated、com、"
       "tcp://ホスト:ポート のいずれか）: tcp://nowhere\n"},
      // The option is taken and the malformed setting is never read.
      {"[JVLink]\r\nConnection=tcp://nowhere\r\n", {"--jvlink", url}, by_option.err},
      {"[JVLink]\r\nConnection=emulated\r\n",
       {"--token-file", missing},
       "--token-file は --jvlink と一緒に指定してください。\n"},
#ifndef _WIN32
      {"[JVLink]\r\nConnection=com\r\n",
       {},
       "設定ファイル torvane.ini の [JVLink] Connection の com は Windows でのみ使えます。\n"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    set(c.ini);
    test::CliRun run = Run(with(c.extra));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
  EXPECT_FALSE(fs::exists(app_.path() / "Data"));  // nothing was downloaded from anywhere

  // --service chooses the emulated service, whatever the setting says.
  set("[JVLink]\r\nConnection=" + url + "\r\n");
  test::CliRun emulated = Run(with({"--service", service_.string()}));
  EXPECT_EQ(emulated.exit_code, 0) << emulated.err;
  EXPECT_NE(emulated.out.find("ReadCount:3"), std::string::npos) << emulated.out;
}

}  // namespace
}  // namespace torvane
