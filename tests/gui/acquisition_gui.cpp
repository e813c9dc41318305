// The acquisition windows and commands over a simulated meeting Saturday (6 June 2026) played by
// the emulated JV-Link on a virtual clock the tests move: the stored-data download with its
// progress and its cancel, the odds schedule window's fetch, the automatic acquisition over the
// whole day, quick odds, the results download by command and by Timer4, and the results window.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "acquire/emulated_jv_link.h"
#include "app/acquisition_center.h"
#include "app/acquisition_download_window.h"
#include "app/acquisition_results_window.h"
#include "app/acquisition_schedule_window.h"
#include "app/acquisition_series_import_window.h"
#include "app/acquisition_time_settings_window.h"
#include "app/main_window.h"
#include "app/pages/odds_chart_page.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "archive/odds_archive.h"
#include "racing/bytes.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/registry.h"
#include "shell/settings_keys.h"
#include "shell/startup.h"
#include "shell/virtual_clock.h"

using namespace torvane;
using namespace torvane::app;
namespace fs = std::filesystem;

namespace {

const QString kSaturday = QString::fromUtf8("2026年06月06日");
constexpr JapanTime kFridayEvening{2026, 6, 5, 20, 0, 0};

JapanTime Saturday(int hour, int minute, int second = 0) {
  return JapanTime{2026, 6, 6, hour, minute, second};
}

// The JV-Link of the window, counting the odds fetches per race key.
class CountingLink final : public JvLink {
 public:
  explicit CountingLink(JvLink& inner) : inner_(inner) {}
  int JVInit(std::string_view sid) override { return inner_.JVInit(sid); }
  int JVSetUIProperties() override { return inner_.JVSetUIProperties(); }
  int JVOpen(std::string_view spec, std::string_view from, int option, int& reads, int& downloads,
             std::string& stamp) override {
    return inner_.JVOpen(spec, from, option, reads, downloads, stamp);
  }
  int JVStatus() override { return inner_.JVStatus(); }
  int JVRead(std::string& buffer, int& size, std::string& file) override {
    return inner_.JVRead(buffer, size, file);
  }
  int JVRTOpen(std::string_view spec, std::string_view key) override {
    // A fetch that takes its time, as the real service's do: the window's clock moves on.
    if (clock && seconds_per_open > 0)
      clock->SkipTo(JapanTimeFromUnixSeconds(ToUnixSeconds(clock->Now()) + seconds_per_open));
    const int rc = inner_.JVRTOpen(spec, key);
    if (spec == "0B30") ++odds_opens[std::string(key)];
    if (spec == "0B12") ++results_opens;
    if (rc == jv::kAlreadyOpen) ++overlapping_opens;
    return rc;
  }
  void JVCancel() override { inner_.JVCancel(); }
  int JVClose() override { return inner_.JVClose(); }
  int JVMVCheck(std::string_view key) override { return inner_.JVMVCheck(key); }
  int JVMVPlay(std::string_view key) override { return inner_.JVMVPlay(key); }

  std::map<std::string, int> odds_opens;
  int results_opens = 0;
  int overlapping_opens = 0;
  VirtualClock* clock = nullptr;
  int seconds_per_open = 0;

 private:
  JvLink& inner_;
};

// The simulated Saturday's service, written once for all tests.
const fs::path& ServiceFolder() {
  static QTemporaryDir dir;
  static const fs::path folder = [] {
    const fs::path f = fs::path(dir.path().toStdString()) / "service";
    sim::SimOptions options;
    options.from = std::chrono::sys_days{std::chrono::year{2026} / std::chrono::June / 6};
    options.to = options.from;
    std::string error;
    if (!sim::GenerateService(options, f, &error)) qFatal("service: %s", error.c_str());
    return f;
  }();
  return folder;
}

// A copy of the service with its own service.ini (download pace).
fs::path ServiceCopy(const fs::path& into, int status_calls_per_file) {
  const fs::path copy = into / "service";
  fs::copy(ServiceFolder(), copy, fs::copy_options::recursive);
  const std::string ini =
      "[Download]\r\nStatusCallsPerFile=" + std::to_string(status_calls_per_file) + "\r\n";
  WriteFileAtomic(copy / "service.ini", ini);
  return copy;
}

// The window over the emulated service on a virtual clock standing still until moved.
struct Window {
  explicit Window(const fs::path& dir, int status_calls_per_file = 1)
      : app_dir(dir / "app"),
        service(ServiceCopy(dir, status_calls_per_file)),
        clock(kFridayEvening, 0.0),
        emulated(service, clock),
        link(emulated),
        controller(StartUp(app_dir, clock, registry), clock),
        window(controller, link, clock) {
    window.show();
  }
  AcquisitionCenter& center() {
    return *window.findChild<AcquisitionCenter*>(QString::fromLatin1(AcquisitionCenter::kObjectName));
  }
  std::string OddsLine(int kind, size_t n) const {
    const auto lines = ReadLines(Files().Odds(kind));
    return lines && n < lines->size() ? (*lines)[n] : std::string();
  }
  DayFilePaths Files() const { return *DayFiles(app_dir / "Data", ToCp932(kSaturday)); }
  QString StatusLabel() { return center().status_text(); }

  fs::path app_dir;
  fs::path service;
  VirtualClock clock;
  EmulatedJvLink emulated;
  CountingLink link;
  NoRegistry registry;
  RaceDayController controller;
  MainWindow window;
};

// Answers every message box as it comes (OK, or `yes_no` for questions) and keeps its text.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts.push_back(box->text());
      if (box->button(QMessageBox::Yes)) {
        const bool yes = answers.empty() ? true : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      } else {
        box->accept();
      }
    });
    timer_.start(10);
  }
  QStringList texts;
  std::vector<bool> answers;  // for Yes/No questions, in order (Yes when none left)

 private:
  QTimer timer_;
};

// Runs `inside` with the modal window of type W that `command` opens, then closes it.
template <typename W>
bool WithModal(Window& w, const char* command, const std::function<void(W&)>& inside) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    inside(*dialog);
    dialog->accept();
  });
  w.window.Run(QString::fromUtf8(command));
  return seen;
}

QPushButton* ButtonNamed(QWidget* parent, const QString& caption) {
  for (QPushButton* button : parent->findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  return nullptr;
}

// Downloads the week's cards on the Friday evening through "JVデータ取得".
void DownloadCards(Window& w) {
  BoxAnswerer boxes;
  QVERIFY(WithModal<DownloadWindow>(w, "JVデータ取得", [](DownloadWindow& d) { d.StartDownload(); }));
  QVERIFY(w.window.DayListEntries().contains(kSaturday));
}

std::string Field(const std::string& record, int position, int length) {
  return std::string(FieldAt(record, position, length));
}

}  // namespace

class AcquisitionTest : public QObject {
  Q_OBJECT

 private slots:
  void DownloadShowsProgressAndFilesTheDays() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString(), 3);
    BoxAnswerer boxes;
    int download_max = 0, read_max = 0, list_lines = 0;
    QString last_label;
    const bool seen = WithModal<DownloadWindow>(w, "JVデータ取得", [&](DownloadWindow& d) {
      // The picker starts from LastTime's default: now minus 8 days.
      auto* picker = d.findChild<QDateTimeEdit*>();
      QCOMPARE(picker->dateTime().date(), QDate(2026, 5, 28));
      auto* bar1 = d.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
      auto* bar2 = d.findChild<QProgressBar*>(QStringLiteral("ProgressBar2"));
      connect(bar1, &QProgressBar::valueChanged, [&](int v) { download_max = std::max(download_max, v); });
      connect(bar2, &QProgressBar::valueChanged, [&](int v) { read_max = std::max(read_max, v); });
      d.StartDownload();
      list_lines = d.findChild<QListWidget*>(QStringLiteral("ListBox1"))->count();
      last_label = d.findChild<QLabel*>(QStringLiteral("ProgressLabel"))->text();
      QCOMPARE(d.last_outcome().open_result, 0);
      QVERIFY(d.last_outcome().download_count > 0);
      QCOMPARE(download_max, d.last_outcome().download_count);
      // The read bar counts the files read before the last (JVRead's -1 between files).
      QCOMPARE(read_max, d.last_outcome().files_read);
      QVERIFY(read_max > 0);
    });
    QVERIFY(seen);
    QVERIFY(!boxes.texts.isEmpty());
    QVERIFY2(boxes.texts.front().startsWith(QString::fromUtf8("2026年05月28日20時00分00秒以降の")),
             qPrintable(boxes.texts.front()));
    QCOMPARE(boxes.texts.size(), 1);  // a run that ends well shows nothing more
    QVERIFY(list_lines > 0);
    QVERIFY2(last_label.startsWith(QString::fromUtf8("データ読込み完了(")), qPrintable(last_label));
    // Closing the window refilled the main window's day list.
    QVERIFY(w.window.DayListEntries().contains(kSaturday));
    QVERIFY(fs::exists(w.Files().RA()));
  }

  void CancelAsksFirstAndStopsTheDownload() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString(), 1000);  // slow enough to be cancelled
    BoxAnswerer boxes;
    boxes.answers = {false, true};  // "No" to the first question, "Yes" to the second
    QString label_after_no;
    const bool seen = WithModal<DownloadWindow>(w, "JVデータ取得", [&](DownloadWindow& d) {
      auto* label = d.findChild<QLabel*>(QStringLiteral("ProgressLabel"));
      QPushButton* cancel = ButtonNamed(&d, QString::fromUtf8("データ取込み中止"));
      int clicks = 0;
      QTimer clicker;
      connect(&clicker, &QTimer::timeout, [&] {
        if (clicks >= 2 || qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) ||
            !label->text().startsWith(QString::fromUtf8("ダウンロード中．．．(")))
          return;
        ++clicks;
        // The click comes from a timer of its own, so the answerer can answer its question.
        QTimer::singleShot(0, cancel, &QPushButton::click);
        if (clicks == 2) label_after_no = label->text();
      });
      clicker.start(30);
      d.StartDownload();
      QVERIFY(d.last_outcome().cancelled);
      QCOMPARE(label->text(), QString::fromUtf8("JVCancel:キャンセルされました"));
    });
    QVERIFY(seen);
    // The start box, two questions, the cancel message.
    const QString question = QString::fromUtf8("データ取込を中止します。実行しますか？");
    QCOMPARE(boxes.texts.count(question), 2);
    QVERIFY(boxes.texts.contains(QString::fromUtf8("JVCancel:キャンセルされました")));
    // After "No" the download went on.
    QVERIFY2(label_after_no.startsWith(QString::fromUtf8("ダウンロード中．．．(")),
             qPrintable(label_after_no));
  }

  void ScheduleWindowFetchesTheCheckedRaces() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(10, 30));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    const int races = w.controller.day().LoadedSlotCount;
    QVERIFY(races >= 3);
    BoxAnswerer boxes;
    const bool seen = WithModal<OddsScheduleWindow>(w, "ｵｯｽﾞ手動取得", [&](OddsScheduleWindow& s) {
      auto* grid = s.findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
      QCOMPARE(grid->rowCount(), races);
      QCOMPARE(grid->columnCount(), 6);
      QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString::fromUtf8("発走時刻"));
      QCOMPARE(grid->columnWidth(0), 100);
      QCOMPARE(grid->item(0, 2)->background().color(), QColor(193, 255, 255));
      QCOMPARE(grid->item(0, 3)->background().color(), QColor(252, 205, 238));
      QCOMPARE(grid->item(0, 2)->text(), QString::fromUtf8("09:40"));
      QVERIFY(grid->item(0, 3)->text().isEmpty());  // nothing acquired yet
      auto* list = s.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
      QCOMPARE(list->count(), races);
      QCOMPARE(list->item(0)->text(), grid->item(0, 0)->text());

      QPushButton* fetch = ButtonNamed(&s, QString::fromUtf8("ｵｯｽﾞを今すぐ取得"));
      fetch->click();
      QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("オッズ取得するレースをチェックしてください。")});
      QVERIFY(w.link.odds_opens.empty());

      list->item(0)->setCheckState(Qt::Checked);
      list->item(2)->setCheckState(Qt::Checked);
      fetch->click();
      QCOMPARE(boxes.texts.back(), QString::fromUtf8("データ作成が完了しました。"));
      QCOMPARE(w.link.odds_opens.size(), size_t{2});
      QCOMPARE(s.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(),
               s.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->maximum());
    });
    QVERIFY(seen);
    // Slots 0 and 2 got their first snapshot (lines 0 and 4), slot 1 nothing.
    for (int k = 1; k <= 5; ++k) {
      QVERIFY2(!TrimBlanks(w.OddsLine(k, 0)).empty(), qPrintable(QString::number(k)));
      QVERIFY(TrimBlanks(w.OddsLine(k, 2)).empty());
      QVERIFY(!TrimBlanks(w.OddsLine(k, 4)).empty());
    }
    // Closing the window reloaded the day: the first race shows its snapshot's time.
    QVERIFY2(!IsBlank(w.controller.day().RawO1[1][0].view()),
             "the day was not reloaded after the schedule window closed");
  }

  void RefusesTheManualCommandForAStaleOrDistantDay() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    BoxAnswerer boxes;
    w.window.Run(QString::fromUtf8("ｵｯｽﾞ手動取得"));
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾃﾞｰﾀを読み込んでください。")});
    DownloadCards(w);
    boxes.texts.clear();
    w.clock.SkipTo(JapanTime{2026, 6, 14, 10, 0, 0});  // 8 days on
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    w.window.Run(QString::fromUtf8("ｵｯｽﾞ手動取得"));
    QCOMPARE(boxes.texts,
             QStringList{QString::fromUtf8("本日または直近日のﾃﾞｰﾀを読み込んでください。")});
    // The automatic box is refused on another day than today and stays unchecked.
    boxes.texts.clear();
    w.window.AutoCheck()->click();
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("本日のﾃﾞｰﾀを読み込んでください。")});
    QVERIFY(!w.window.AutoCheck()->isChecked());
    QVERIFY(!w.center().odds_timer_running());
  }

  void AutomaticAcquisitionFetchesEveryPlannedSnapshotOnce() { RunAutomaticDay(0); }

  // Every fetch takes 20 seconds: the 09:40 batch lasts minutes, the second snapshots planned
  // inside it are taken right after it, late, and noted in the error log.
  void AutomaticAcquisitionTakesSnapshotsWhoseMinutesPassInABatch() { RunAutomaticDay(20); }

 private:
  void RunAutomaticDay(int seconds_per_open) {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(9, 0));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    const DayData& day = w.controller.day();
    const int races = day.LoadedSlotCount;
    std::string last_second = "0000";
    for (int s = 0; s < races; ++s)
      last_second = std::max(last_second, std::string(TrimBlanks(day.Slots[s].GetTime2.view())));
    // The minute the morning batch ends in, and the seconds planned before it.
    const std::string batch_end = Format("09%02d", 40 + races * seconds_per_open / 60);
    int planned_inside = 0;
    for (int s = 0; s < races; ++s)
      planned_inside += std::string(day.Slots[s].GetTime2.view()) < batch_end;

    BoxAnswerer boxes;
    w.window.AutoCheck()->click();
    QVERIFY(w.window.AutoCheck()->isChecked());
    QVERIFY(w.center().odds_timer_running());
    QVERIFY(!ButtonNamed(&w.window, QString::fromUtf8("ｵｯｽﾞ手動取得"))->isEnabled());

    // The window's own poll delivers Timer1's tick of 09:40 (the 60th since 09:00): every first
    // snapshot in one batch.
    w.link.clock = &w.clock;
    w.link.seconds_per_open = seconds_per_open;
    w.clock.SkipTo(Saturday(9, 40));
    QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(w.link.odds_opens.size()), races, 5000);
    QTRY_VERIFY(!w.center().link_busy());
    // The rest of the day in steps of 40 seconds, the timers looked at after each step.
    const JapanTime end = Saturday(std::stoi(last_second.substr(0, 2)),
                                   std::stoi(last_second.substr(2, 2)) + 1);
    for (std::int64_t t = ToUnixSeconds(Saturday(9, 40, 40)); t <= ToUnixSeconds(end); t += 40) {
      w.clock.SkipTo(JapanTimeFromUnixSeconds(t));
      w.center().PollTimers();
    }
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
    QCOMPARE(w.link.overlapping_opens, 0);
    // Every race fetched exactly twice: its first and its second planned snapshot.
    QCOMPARE(static_cast<int>(w.link.odds_opens.size()), races);
    for (const auto& [key, opens] : w.link.odds_opens) QCOMPARE(opens, 2);
    // Both snapshots of every race in every odds file; the second announced before its post.
    for (int s = 0; s < races; ++s) {
      const std::string post(FieldAt(day.RawRA[s], ra::kPostTime, ra::kPostTimeLen));
      for (int k = 1; k <= 5; ++k) {
        const std::string first = w.OddsLine(k, static_cast<size_t>(2 * s));
        const std::string second = w.OddsLine(k, static_cast<size_t>(2 * s + 1));
        QVERIFY2(!TrimBlanks(first).empty() && !TrimBlanks(second).empty(),
                 qPrintable(QStringLiteral("slot %1 kind %2").arg(s).arg(k)));
        QVERIFY(Field(first, odds::kAnnounced + 4, 4) <= batch_end);
        QVERIFY(Field(second, odds::kAnnounced + 4, 4) < post);
        QVERIFY(Field(first, odds::kAnnounced, 8) <= Field(second, odds::kAnnounced, 8));
      }
    }
    // No error; a notice for each second snapshot planned inside the batch.
    int notices = 0;
    for (const std::string& line : w.controller.startup().error_log.lines()) {
      const QString text = FromCp932(line);
      QVERIFY2(!text.startsWith(QString::fromUtf8("【エラー】")), qPrintable(text));
      notices += text.startsWith(QString::fromUtf8("【通知】"));
    }
    QCOMPARE(notices, seconds_per_open > 0 ? planned_inside : 0);
    if (seconds_per_open > 0) QVERIFY(planned_inside > 0);
    QVERIFY(w.StatusLabel().isEmpty());

    // Unchecking stops the timer and gives the manual button back.
    w.window.AutoCheck()->click();
    QVERIFY(!w.center().odds_timer_running());
    QVERIFY(ButtonNamed(&w.window, QString::fromUtf8("ｵｯｽﾞ手動取得"))->isEnabled());
  }

 private slots:
  void QuickOddsFetchesTheSelectedRace() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(9, 30));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    w.window.SelectRace(1);
    w.window.Run(QString::fromUtf8("速報ｵｯｽﾞ"));
    QCOMPARE(w.link.odds_opens.size(), size_t{1});
    QCOMPARE(w.link.odds_opens.begin()->first,
             std::string(FieldAt(w.controller.day().RawRA[1], head::kRaceKey, head::kRaceKeyLen)));
    QVERIFY(!TrimBlanks(w.OddsLine(1, 2)).empty());  // slot 1's first snapshot
    QVERIFY(w.StatusLabel().isEmpty());

    // The window's odds archive holds what the day file got, from quick odds.
    if (ArchiveBuilt()) {
      OddsArchive archive;
      QVERIFY(archive.Open(w.app_dir, w.clock, ArchiveAccess::Read));
      const auto series = archive.Series(w.link.odds_opens.begin()->first, 1);
      QCOMPARE(series.value.size(), size_t{1});
      QCOMPARE(series.value[0].record, w.OddsLine(1, 2));
      QVERIFY(series.value[0].source == ArchiveSource::QuickOdds);
    }
  }

  // Series capture in the window: with it on, the looks between the snapshots poll the races into
  // the archive only, and the page of the odds' movement shows what they added without a reload
  // of the day (the day files keep the snapshot).
  void SeriesCaptureReachesTheArchiveAndTheMovementPage() {
    if (!ArchiveBuilt()) QSKIP("this build has no odds archive");
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(9, 0));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    w.center().odds().SetSeriesCapture(true);
    w.window.SelectRace(0);
    QVERIFY(w.window.ShowTab(QString::fromUtf8("オッズ推移")));
    const std::string key(FieldAt(w.controller.day().RawRA[0], head::kRaceKey, head::kRaceKeyLen));
    const std::string post(FieldAt(w.controller.day().RawRA[0], ra::kPostTime, ra::kPostTimeLen));
    auto points = [&] {
      auto* view = w.window.findChild<QChartView*>(kOddsChartWin);
      if (view == nullptr) return qsizetype{0};
      for (QAbstractSeries* series : view->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == "01")
          return qsizetype{line->count()};
      return qsizetype{0};
    };

    BoxAnswerer boxes;
    w.window.AutoCheck()->click();
    w.clock.SkipTo(Saturday(9, 40));
    QTRY_VERIFY_WITH_TIMEOUT(!TrimBlanks(w.OddsLine(1, 0)).empty(), 5000);
    QTRY_VERIFY(!w.center().link_busy());
    const std::string first_snapshot = w.OddsLine(1, 0);
    const qsizetype before = points();
    QVERIFY(before >= 1);
    // Up to the race's post in steps of 40 seconds, the timers looked at after each step.
    const JapanTime end = Saturday(std::stoi(post.substr(0, 2)), std::stoi(post.substr(2, 2)));
    for (std::int64_t t = ToUnixSeconds(Saturday(9, 40, 40)); t <= ToUnixSeconds(end); t += 40) {
      w.clock.SkipTo(JapanTimeFromUnixSeconds(t));
      w.center().PollTimers();
      QTRY_VERIFY(!w.center().link_busy());
    }
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));

    OddsArchive archive;
    QVERIFY(archive.Open(w.app_dir, w.clock, ArchiveAccess::Read));
    int captured = 0;
    for (const ArchiveEntry& e : archive.Series(key, 1).value)
      captured += e.source == ArchiveSource::SeriesCapture;
    QVERIFY(captured > 0);
    QCOMPARE(w.OddsLine(1, 0), first_snapshot);
    QVERIFY2(points() > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(points())));
  }

  void AnArchiveThatCannotBeOpenedLeavesTheFetchesWorking() {
    if (!ArchiveBuilt()) QSKIP("this build has no odds archive");
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "app" / "odds.sqlite");  // a folder where the database belongs
    Window w(root);
    const QString said = w.window.statusBar()->currentMessage();
    QVERIFY2(said.startsWith(QString::fromUtf8("ｵｯｽﾞ履歴を開けません")), qPrintable(said));
    int logged = 0;
    for (const std::string& line : w.controller.startup().error_log.lines())
      logged += FromCp932(line).contains(QString::fromUtf8("ｵｯｽﾞ履歴を開けません"));
    QCOMPARE(logged, 1);
    DownloadCards(w);
    w.clock.SkipTo(Saturday(9, 30));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    w.window.SelectRace(1);
    w.window.Run(QString::fromUtf8("速報ｵｯｽﾞ"));
    QVERIFY(!TrimBlanks(w.OddsLine(1, 2)).empty());
    QVERIFY(w.StatusLabel().isEmpty());
  }

  void ResultsDownloadShowsTheResultsAndKeepsTheWindowPosition() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(17, 30));  // every race run, results out
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    // The results window is filled for a race with odds: one snapshot of the first race.
    w.window.SelectRace(0);
    w.window.Run(QString::fromUtf8("速報ｵｯｽﾞ"));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    w.window.SelectRace(0);
    QVERIFY(!w.controller.day().Analysis[0].HaraiLoaded);
    QVERIFY(TrimBlanks(w.controller.model().families.at("KekkaDlgTan")[0]).empty());

    // Asked for while another cycle runs, the download waits for the link.
    w.center().RunExclusive([&] {
      w.window.Run(QString::fromUtf8("結果情報 取得"));
      QCOMPARE(w.link.results_opens, 0);
    });
    w.center().PollTimers();
    QCOMPARE(w.link.results_opens, 1);
    QVERIFY(w.controller.day().Analysis[0].HaraiLoaded);
    QCOMPARE(w.controller.current_race(), 0);  // the race re-selected
    const RaceModel& model = w.controller.model();
    QVERIFY(!TrimBlanks(model.families.at("KekkaDlgTan")[0]).empty());
    QVERIFY(w.StatusLabel().isEmpty());

    // The results window shows the model; it keeps its position in the settings.
    w.window.Run(QString::fromUtf8("結果情報 表示"));
    ResultsWindow* results = w.center().results_window();
    QVERIFY(results->isVisible());
    QCOMPARE(results->windowTitle(), FromCp932(model.LabelText("KekkaDlgCaption")));
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("KekkaDlgTan[0]"))->text(),
             FromCp932(model.families.at("KekkaDlgTan")[0]));
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("KekkaDlgUmaban[0]"))->text(),
             FromCp932(model.families.at("KekkaDlgUmaban")[0]));
    results->move(123, 77);
    results->close();
    QCOMPARE(Read(w.controller.startup().settings, kKekkaDlgLocateLeft), 123);
    QCOMPARE(Read(w.controller.startup().settings, kKekkaDlgLocateTop), 77);
    // Another race: the window follows the model.
    w.window.SelectRace(1);
    QCOMPARE(results->findChild<QLabel*>(QStringLiteral("KekkaDlgUmaban[0]"))->text(),
             FromCp932(w.controller.model().families.at("KekkaDlgUmaban")[0]));
  }

  void ResultsTimerKeepsItsRhythmOverReloads() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    DownloadCards(w);
    w.clock.SkipTo(Saturday(12, 0));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    const int interval = w.controller.day().AutoRdataGetMinutes;
    QCOMPARE(interval, 15);
    w.center().PollTimers();  // the timer starts with the loaded day: first tick at 12:15
    QVERIFY(w.center().results_timer_running());
    w.clock.SkipTo(Saturday(12, 10));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));  // a reload of the same day
    w.center().PollTimers();
    QCOMPARE(w.link.results_opens, 0);
    w.clock.SkipTo(Saturday(12, 15));
    w.center().PollTimers();
    QCOMPARE(w.link.results_opens, 1);
    w.clock.SkipTo(Saturday(12, 29, 59));
    w.center().PollTimers();
    QCOMPARE(w.link.results_opens, 1);
    // Past 18:00 a tick downloads nothing.
    w.clock.SkipTo(Saturday(18, 5));
    w.center().PollTimers();
    QCOMPARE(w.link.results_opens, 1);
  }

  void TimeSettingsWindowStoresTheTimes() {
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    const bool seen = WithModal<TimeSettingsWindow>(w, "ﾃﾞｰﾀ取得時刻設定", [](TimeSettingsWindow& t) {
      auto* hour = t.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
      QCOMPARE(hour->value(), 9);
      QCOMPARE(hour->maximum(), 10);
      QCOMPARE(t.findChild<QSpinBox*>(QStringLiteral("SpinEdit2"))->value(), 40);
      t.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->setValue(10);
      t.findChild<QSpinBox*>(QStringLiteral("SpinEdit2"))->setValue(5);
      t.findChild<QSpinBox*>(QStringLiteral("SpinEdit3"))->setValue(30);
      t.findChild<QSpinBox*>(QStringLiteral("SpinEdit4"))->setValue(70);  // limited to 59
      auto* series = t.findChild<QCheckBox*>(QStringLiteral("SeriesCaptureCheck"));
      QVERIFY(series && !series->isChecked());  // off by default
      series->setChecked(true);
    });
    QVERIFY(seen);
    const SettingsFile& settings = w.controller.startup().settings;
    QCOMPARE(Read(settings, kTimeFirst), 1005);
    QCOMPARE(Read(settings, kTimeSecond), 30);
    QCOMPARE(Read(settings, kTimeAutoRdataGet), 59);
    QVERIFY(Read(settings, kTimeSeriesCapture));
    QVERIFY(w.center().odds().series_capture());  // at once, for the running acquisition

    // The box shows the stored setting, and unticking it turns the capture off.
    QVERIFY(WithModal<TimeSettingsWindow>(w, "ﾃﾞｰﾀ取得時刻設定", [](TimeSettingsWindow& t) {
      auto* series = t.findChild<QCheckBox*>(QStringLiteral("SeriesCaptureCheck"));
      QVERIFY(series->isChecked());
      series->setChecked(false);
    }));
    QVERIFY(!Read(settings, kTimeSeriesCapture));
    QVERIFY(!w.center().odds().series_capture());
  }

  void SeriesImportMenuItemKeepsTheServicesSeriesOfTheLoadedDay() {
    if (!ArchiveBuilt()) QSKIP("this build has no odds archive");
    QTemporaryDir dir;
    Window w(dir.path().toStdString());
    QAction* item = nullptr;
    for (QAction* action : w.window.menuBar()->actions().front()->menu()->actions())
      if (action->text().startsWith(QString::fromUtf8("時系列ｵｯｽﾞを履歴へ取込"))) item = action;
    QVERIFY(item);
    DownloadCards(w);
    w.clock.SkipTo(Saturday(18, 0));
    QVERIFY(w.window.LoadDay(ToCp932(kSaturday)));
    BoxAnswerer boxes;
    QVERIFY(WithModal<SeriesImportWindow>(w, "時系列ｵｯｽﾞを履歴へ取込", [](SeriesImportWindow& s) {
      QCOMPARE(s.From(), 20260606);  // the loaded day
      QCOMPARE(s.To(), 20260606);
    }));
    QCOMPARE(boxes.texts.size(), 1);
    const int races = w.controller.day().LoadedSlotCount;
    QVERIFY2(boxes.texts.front().startsWith(kSaturday + QString::fromUtf8(": %1ﾚｰｽ ").arg(races)),
             qPrintable(boxes.texts.front()));
    QVERIFY2(!boxes.texts.front().contains(QString::fromUtf8("ｴﾗｰ")), qPrintable(boxes.texts.front()));

    const FixedClock clock{Saturday(18, 0)};
    OddsArchive archive;
    QVERIFY(archive.Open(w.app_dir, clock, ArchiveAccess::Read));
    const std::string key(FieldAt(w.controller.day().RawRA[0], head::kRaceKey, head::kRaceKeyLen));
    const auto series = archive.Series(key, 2);
    QVERIFY(series.ok());
    QVERIFY(!series.value.empty());
    for (const ArchiveEntry& entry : series.value)
      QVERIFY(entry.source == ArchiveSource::ServiceTimeSeries);
  }
};

QTEST_MAIN(AcquisitionTest)
#include "acquisition_gui.moc"
