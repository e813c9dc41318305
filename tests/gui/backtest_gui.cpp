// The 検証 window over simulated meeting days: opened from the menu, a run's table agrees with the
// engine run with the same options, return rates above 100 % are marked, the table sorts, the race
// list behind a signal adds up to its figures and a double-click opens the race in the main
// window, the chart draws the checked signals with the baseline, the CSV is the engine's CP932
// text, a day that cannot be loaded is named, bad conditions are refused with a message, the
// filters narrow the races, the period follows days stored since, the sweep replays the odds
// archive at each timing, and a cancel stops the run and leaves the window usable.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtTest>
#include <chrono>
#include <filesystem>

#include "app/backtest_window.h"
#include "app/qt_text.h"
#include "archive/odds_archive.h"
#include "backtest/backtest_csv.h"
#include "day_files_writer.h"
#include "gui/gui_support.h"
#include "meeting_calendar.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "support/odds_series_day.h"

using namespace torvane;
using namespace torvane::app;
namespace fs = std::filesystem;

namespace {

using Window = test::TestWindow;
using namespace std::chrono;

// Three weekends of January 2026, both snapshots at the settings' default times, with the SE
// file of one venue of the last day removed: that day cannot be loaded.
struct SimulatedDays {
  SimulatedDays() {
    sim::DayFilesOptions options;
    options.from = sys_days(2026y / January / 3);
    options.to = sys_days(2026y / January / 18);
    options.seed = kSeed;
    sim::DayFilesOutcome outcome;
    std::string error;
    if (!sim::WriteDayFiles(options, DataDir(app_dir()), outcome, &error))
      qFatal("days: %s", error.c_str());
    days = outcome.days;
    for (const fs::directory_entry& e : fs::directory_iterator(DataDir(app_dir())))
      if (Utf8Path(e.path().filename()).starts_with("2026年01月18日") &&
          e.path().extension() == ".jvSEr") {
        fs::remove(e.path());
        break;
      }
  }
  // Every announcement of the simulated service for these days into the odds archive: the
  // snapshots of the day files are among them.
  void ArchiveEveryAnnouncement() const {
    FixedClock clock(JapanTime{2026, 2, 1, 12, 0, 0});
    OddsArchive archive;
    if (!archive.Open(app_dir(), clock)) qFatal("archive: %s", archive.error().c_str());
    for (const sim::MeetingDay& day :
         sim::MeetingDays(sys_days(2026y / January / 3), sys_days(2026y / January / 18), kSeed)) {
      const std::vector<test::OddsFetch> fetches = test::SimulatedDayFetches(day.date, kSeed);
      const std::vector<ArchiveInput> inputs = test::InputsOf(fetches);
      if (!archive.AppendBatch(inputs).ok()) qFatal("archive append");
    }
  }
  static constexpr std::uint64_t kSeed = 7;
  fs::path app_dir() const { return PathFromUtf8(folder.path().toStdString()); }
  QTemporaryDir folder;
  int days = 0;
};

BacktestWindow* OpenFromMenu(MainWindow& window) {
  for (QAction* menu : window.menuBar()->actions())
    if (menu->text() == Tr("検証(&V)"))
      for (QAction* item : menu->menu()->actions())
        if (item->text() == Tr("ｼｸﾞﾅﾙ・買い目の検証(&B)...")) item->trigger();
  return window.findChild<BacktestWindow*>();
}

bool RunToEnd(BacktestWindow& backtest) {
  if (!backtest.Start()) return false;
  return QTest::qWaitFor([&] { return !backtest.running(); }, 60'000);
}

int RowOf(const QTableWidget& table, SignalId signal) {
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.item(row, 0)->data(kSignalRole).toInt() == static_cast<int>(signal)) return row;
  return -1;
}

QStringList SeriesNames(const QChartView& view) {
  QStringList names;
  for (const QAbstractSeries* series : view.chart()->series()) names << series->name();
  return names;
}

}  // namespace

class BacktestWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ARunShowsTheEnginesFiguresAndOpensARace() {
    SimulatedDays days;
    Window w(days.app_dir());
    BacktestWindow* backtest = OpenFromMenu(w.window);
    QVERIFY(backtest && backtest->isVisible());
    // The period starts as every stored day.
    QCOMPARE(backtest->findChild<QDateEdit*>("FromDate")->date(), QDate(2026, 1, 3));
    QCOMPARE(backtest->findChild<QDateEdit*>("ToDate")->date(), QDate(2026, 1, 18));
    QVERIFY(RunToEnd(*backtest));

    QString problem;
    BacktestOptions options = backtest->OptionsFromFields(problem).value();
    options.clock = &w.clock;
    const BacktestResult expected = RunBacktest(DataDir(days.app_dir()), options);
    const BacktestResult& shown = backtest->result();
    QVERIFY(!shown.cancelled);
    QCOMPARE(shown.races.size(), expected.races.size());
    QVERIFY(expected.races.size() > 100);
    QCOMPARE(static_cast<int>(shown.days.size()), days.days - 1);
    QCOMPARE(backtest->progress()->value(), days.days);

    // Every signal's row: the engine's figures; the return rate marked exactly above 100 %.
    const QTableWidget& table = *backtest->signal_table();
    QCOMPARE(table.rowCount(), kSignalCount);
    int marked = 0;
    for (SignalId signal : kAllSignals) {
      const SignalFigures& f = expected.totals[static_cast<size_t>(signal)];
      const int row = RowOf(table, signal);
      QVERIFY(row >= 0);
      QCOMPARE(table.item(row, 1)->text(), GroupedNumber(f.races));
      QCOMPARE(table.item(row, 3)->text(), GroupedNumber(f.stake));
      QCOMPARE(table.item(row, 4)->text(), GroupedNumber(f.returned));
      QCOMPARE(table.item(row, 7)->text(), Percent(f.return_rate));
      const bool bold = table.item(row, 7)->font().bold();
      QCOMPARE(bold, f.stake > 0 && f.return_rate > 100.0);
      marked += bold ? 1 : 0;
    }
    QVERIFY2(marked > 0 && marked < kSignalCount, "some signals pay on these days, most do not");

    // Sorted by the return rate, highest first.
    backtest->signal_table()->sortItems(7, Qt::DescendingOrder);
    for (int row = 1; row < table.rowCount(); ++row)
      QVERIFY(table.item(row - 1, 7)->data(kSortRole).toDouble() >=
              table.item(row, 7)->data(kSortRole).toDouble());

    // The day that cannot be loaded is named; the summary gives the days and races.
    QVERIFY2(backtest->messages()->toPlainText().contains(Tr("2026年01月18日")),
             qPrintable(backtest->messages()->toPlainText()));
    QVERIFY(backtest->summary()->text().contains(
        Tr("%1日 %2ﾚｰｽ").arg(shown.days.size()).arg(GroupedNumber(shown.races.size()))));

    // The race list behind a signal adds up to its figures.
    const SignalId listed = SignalId::Honmei;
    backtest->signal_table()->setCurrentCell(RowOf(table, listed), 3);
    const QAbstractItemModel& races = *backtest->race_list()->model();
    const SignalFigures& honmei = expected.totals[static_cast<size_t>(listed)];
    QCOMPARE(races.rowCount(), honmei.races);
    long long returned = 0;
    for (int row = 0; row < races.rowCount(); ++row)
      returned += races.data(races.index(row, RaceListModel::Return), kSortRole).toLongLong();
    QCOMPARE(returned, honmei.returned);

    // The chart: the checked signal, the baseline and break even; checking another adds it.
    QCOMPARE(SeriesNames(*backtest->chart()),
             QStringList({Tr("100%"), FromCp932(SignalName(SignalId::Honmei)),
                          FromCp932(SignalName(SignalId::FavWin)) + Tr("（基準）")}));
    backtest->signal_table()->item(RowOf(table, SignalId::Trio), 0)->setCheckState(Qt::Checked);
    QVERIFY(SeriesNames(*backtest->chart()).contains(FromCp932(SignalName(SignalId::Trio))));
    const auto* line = qobject_cast<QLineSeries*>(backtest->chart()->chart()->series().at(1));
    QVERIFY(line && line->count() == static_cast<int>(shown.days.size()));

    // The races sorted by their return, highest first; a double-click opens that race, with
    // the odds the run used even where the main window showed its day at a pair of times.
    backtest->race_list()->sortByColumn(RaceListModel::Return, Qt::DescendingOrder);
    const QModelIndex top = races.index(0, RaceListModel::Race);
    {
      test::BoxAnswerer answerer;  // the pair's message: the archive holds nothing of the day
      const auto& sorted = static_cast<const QSortFilterProxyModel&>(races);
      const auto& listed_races = static_cast<const RaceListModel&>(*sorted.sourceModel());
      const BacktestRace& race = shown.races[listed_races.RaceOf(sorted.mapToSource(top).row())];
      QVERIFY(w.window.LoadDay(shown.days[race.day]));
      w.window.ShowOddsPair(OddsPair{945, 5, std::nullopt});
      QVERIFY(w.controller.pair().has_value());
    }
    const QString race_text = races.data(top, Qt::DisplayRole).toString();
    const QPoint at = backtest->race_list()->visualRect(top).center();
    QTest::mouseClick(backtest->race_list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(backtest->race_list()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!w.controller.day_entry().empty());
    QCOMPARE(FromCp932(w.controller.race_list()[w.controller.current_race()]).trimmed(), race_text);
    QCOMPARE(w.window.SelectedRace(), w.controller.current_race());
    QVERIFY(!w.controller.pair().has_value());

    // CSV: the engine's CP932 text, written whole.
    QTemporaryDir out;
    const fs::path csv = PathFromUtf8(out.filePath(Tr("検証.csv")).toStdString());
    QString error;
    QVERIFY(backtest->ExportCsv(BacktestWindow::Table::Signals, csv, error));
    QCOMPARE(ReadFileBytes(csv).value(), BacktestSignalsCsv(expected));
    QVERIFY(backtest->ExportCsv(BacktestWindow::Table::Races, csv, error));
    QCOMPARE(ReadFileBytes(csv).value(), BacktestRacesCsv(expected));
    // A folder that is not there: a message, nothing written.
    QVERIFY(!backtest->ExportCsv(BacktestWindow::Table::Signals,
                                 csv.parent_path() / "none" / "x.csv", error));
    QVERIFY(!error.isEmpty());

    const QByteArray shots = qgetenv("TORVANE_GUI_SHOTS");
    if (!shots.isEmpty()) {
      backtest->signal_table()->setCurrentCell(RowOf(table, listed), 0);
      QVERIFY(backtest->grab().save(QString::fromUtf8(shots) + "/backtest.png"));
    }
  }

  void BadConditionsAreRefusedWithAMessage() {
    SimulatedDays days;
    Window w(days.app_dir());
    test::BoxAnswerer answerer;
    BacktestWindow* backtest = OpenFromMenu(w.window);
    QVERIFY(backtest);
    struct Case {
      const char* name;
      std::function<void()> set, undo;
      const char* message;
    };
    auto* from = backtest->findChild<QDateEdit*>("FromDate");
    const QList<QCheckBox*> boxes = backtest->findChildren<QCheckBox*>();
    auto boxes_named = [&](std::initializer_list<const char*> names) {
      QList<QCheckBox*> out;
      for (QCheckBox* box : boxes)
        for (const char* name : names)
          if (box->text() == Tr(name)) out << box;
      return out;
    };
    auto set_checked = [](const QList<QCheckBox*>& list, bool on) {
      for (QCheckBox* box : list) box->setChecked(on);
    };
    const QList<QCheckBox*> surfaces = boxes_named({"芝", "ダート", "障害"});
    const QList<QCheckBox*> bets = boxes_named({"単勝", "複勝", "馬連", "三連複"});
    QCOMPARE(surfaces.size(), 3);
    QCOMPARE(bets.size(), 4);
    auto* min_distance = backtest->findChild<QSpinBox*>("MinDistance");
    auto* max_distance = backtest->findChild<QSpinBox*>("MaxDistance");
    auto* min_runners = backtest->findChild<QSpinBox*>("MinRunners");
    auto* max_runners = backtest->findChild<QSpinBox*>("MaxRunners");
    const Case cases[] = {
        {"period", [&] { from->setDate(QDate(2026, 1, 19)); },
         [&] { from->setDate(QDate(2026, 1, 3)); }, "開始日は終了日以前の日付にしてください。"},
        {"surfaces", [&] { set_checked(surfaces, false); }, [&] { set_checked(surfaces, true); },
         "馬場を1つ以上選んでください。"},
        {"bets", [&] { set_checked(bets, false); }, [&] { set_checked(bets, true); },
         "券種を1つ以上選んでください。"},
        {"distance", [&] { min_distance->setValue(2000), max_distance->setValue(1200); },
         [&] { min_distance->setValue(0), max_distance->setValue(0); },
         "距離の下限が上限より長くなっています。"},
        {"runners", [&] { min_runners->setValue(12), max_runners->setValue(8); },
         [&] { min_runners->setValue(0), max_runners->setValue(0); },
         "頭数の下限が上限より多くなっています。"},
    };
    for (const Case& c : cases) {
      c.set();
      QVERIFY2(!backtest->Start(), c.name);
      QVERIFY2(!backtest->running(), c.name);
      QCOMPARE(answerer.Take(), QStringList{Tr(c.message)});
      c.undo();
    }

    // The pair of times with an odds archive that holds nothing: no race has a second snapshot,
    // and the messages say so.
    backtest->findChild<QCheckBox*>("UsePair")->setChecked(true);
    QVERIFY(RunToEnd(*backtest));
    QVERIFY(backtest->result().error.empty());
    QVERIFY(backtest->result().races.empty());
    QVERIFY(backtest->result().skipped.races_without_second > 0);
    QVERIFY2(backtest->messages()->toPlainText().contains(Tr("2回目ｵｯｽﾞなし")),
             qPrintable(backtest->messages()->toPlainText()));
    QCOMPARE(backtest->summary()->text(), Tr("条件に合うレースがありません。"));
    QCOMPARE(backtest->signal_table()->item(0, 1)->text(), QString("0"));
    QVERIFY(answerer.Take().isEmpty());

    // A narrower choice gives fewer races: one venue's dirt races of at least 12 runners.
    backtest->findChild<QCheckBox*>("UsePair")->setChecked(false);
    surfaces[0]->setChecked(false);
    surfaces[2]->setChecked(false);
    min_runners->setValue(12);
    auto* venues = backtest->findChild<QToolButton*>("Venues");
    QCOMPARE(venues->text(), Tr("全競馬場"));
    for (QAction* venue : venues->menu()->actions())
      if (venue->text() == Tr("中山")) venue->setChecked(true);
    QCOMPARE(venues->text(), Tr("中山"));
    QVERIFY(RunToEnd(*backtest));
    const BacktestResult& narrow = backtest->result();
    QVERIFY(!narrow.races.empty());
    for (const BacktestRace& race : narrow.races) {
      QCOMPARE(race.surface, Surface::Dirt);
      QCOMPARE(FromCp932(race.venue), Tr("中山"));
    }
  }

  void ThePeriodFollowsDaysStoredSinceUnlessTheUserMovedIt() {
    SimulatedDays days;
    Window w(days.app_dir());
    BacktestWindow* backtest = OpenFromMenu(w.window);
    auto* from = backtest->findChild<QDateEdit*>("FromDate");
    auto* to = backtest->findChild<QDateEdit*>("ToDate");
    from->setDate(QDate(2026, 1, 10));
    backtest->close();
    sim::DayFilesOptions later;
    later.from = later.to = sys_days(2026y / January / 24);
    sim::DayFilesOutcome outcome;
    std::string error;
    QVERIFY2(sim::WriteDayFiles(later, DataDir(days.app_dir()), outcome, &error), error.c_str());
    QCOMPARE(OpenFromMenu(w.window), backtest);
    QCOMPARE(to->date(), QDate(2026, 1, 24));
    QCOMPARE(from->date(), QDate(2026, 1, 10));
  }

  void TheSweepReplaysTheArchiveAtEachTiming() {
    SimulatedDays days;
    days.ArchiveEveryAnnouncement();
    Window w(days.app_dir());
    test::BoxAnswerer answerer;
    BacktestWindow* backtest = OpenFromMenu(w.window);
    QVERIFY(RunToEnd(*backtest));
    const BacktestResult recorded = backtest->result();

    auto* minutes = backtest->findChild<QLineEdit*>("SweepMinutes");
    minutes->setText("20, abc");
    QVERIFY(!backtest->StartSweep());
    QCOMPARE(answerer.Take(),
             QStringList{Tr("比較する分数「abc」が正しくありません（発走の0〜720分前、"
                            "カンマ区切り）。")});
    minutes->setText("20,5");
    QVERIFY(backtest->StartSweep());
    QVERIFY(QTest::qWaitFor([&] { return !backtest->running(); }, 60'000));
    QVERIFY(answerer.Take().isEmpty());

    // A column per minute count; at the settings' own timing (09:40, 20 minutes before post) the
    // rates are those of the recorded snapshots; the table and the figures shown stay.
    const QTableWidget& table = *backtest->sweep_table();
    QVERIFY(table.isVisible());
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(table.horizontalHeaderItem(1)->text(), Tr("20分前"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), Tr("5分前"));
    bool differs = false;
    for (int row = 0; row < table.rowCount(); ++row) {
      const auto signal = static_cast<SignalId>(table.item(row, 0)->data(kSignalRole).toInt());
      const SignalFigures& f = recorded.totals[static_cast<size_t>(signal)];
      QCOMPARE(table.item(row, 1)->text(), f.races > 0 ? Percent(f.return_rate) : QString());
      differs = differs || table.item(row, 2)->text() != table.item(row, 1)->text();
    }
    QVERIFY2(differs, "five minutes before post the odds, and so the signals, are others");
    QCOMPARE(backtest->result().races.size(), recorded.races.size());
    QVERIFY(backtest->messages()->toPlainText().contains(Tr("2回目 発走20・5分前")));
    const QByteArray shots = qgetenv("TORVANE_GUI_SHOTS");
    if (!shots.isEmpty()) QVERIFY(backtest->grab().save(QString::fromUtf8(shots) + "/sweep.png"));

    QTemporaryDir out;
    const fs::path csv = PathFromUtf8(out.filePath("sweep.csv").toStdString());
    QString error;
    QVERIFY(backtest->ExportCsv(BacktestWindow::Table::Sweep, csv, error));
    const std::optional<std::string> bytes = ReadFileBytes(csv);
    QVERIFY(bytes && bytes->starts_with(Utf8ToCp932Lossy("ID,名称,20分前,5分前\r\n")));
  }

  void ACancelStopsTheRunAndTheWindowRunsAgain() {
    SimulatedDays days;
    Window w(days.app_dir());
    BacktestWindow* backtest = OpenFromMenu(w.window);
    QVERIFY(backtest->Start());
    QVERIFY(!backtest->Start());  // one run at a time
    backtest->Cancel();
    QVERIFY(QTest::qWaitFor([&] { return !backtest->running(); }, 60'000));
    QVERIFY(backtest->result().cancelled);
    QVERIFY(static_cast<int>(backtest->result().days.size()) < days.days - 1);
    QVERIFY(backtest->messages()->toPlainText().contains(Tr("中止しました")));

    QVERIFY(RunToEnd(*backtest));
    QVERIFY(!backtest->result().cancelled);
    QCOMPARE(static_cast<int>(backtest->result().days.size()), days.days - 1);

    // Closing the window while a run goes on cancels it; the job ends with the window.
    QVERIFY(backtest->Start());
    backtest->close();
    QVERIFY(QTest::qWaitFor([&] { return !backtest->running(); }, 60'000));
    QVERIFY(backtest->result().cancelled);
  }
};

QTEST_MAIN(BacktestWindowTest)
#include "backtest_gui.moc"
