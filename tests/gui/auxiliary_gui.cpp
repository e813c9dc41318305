// The auxiliary windows and commands under the offscreen platform: the copy window against the
// command-line copies, the bet file and its notation window, registering and deleting signal
// horses with the analysis table's marks, the companion import with its folder dialog on a
// simulated Saturday, and the race video with and without a video.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "acquire/emulated_jv_link.h"
#include "acquire/race_video.h"
#include "app/auxiliary_bet_file.h"
#include "app/auxiliary_copy_window.h"
#include "app/auxiliary_signal_horses.h"
#include "app/main_window.h"
#include "gui/gui_support.h"
#include "app/qt_text.h"
#include "app/race_day_controller.h"
#include "auxiliary/companion_odds_import.h"
#include "export/clipboard_texts.h"
#include "racing/bytes.h"
#include "racing/cp932.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/registry.h"
#include "shell/settings_keys.h"
#include "shell/startup.h"
#include "simulation/bet_file.h"
#include "support/small_day.h"

using namespace torvane;
using namespace torvane::app;
namespace fs = std::filesystem;

namespace {

const char* const kGoldenDayUtf8 = "2015年06月07日";
const char* const kSaturdayUtf8 = "2026年06月06日";
// Where pictures of the windows go (looked at by hand); none when unset.
const char* const kShotsVariable = "TORVANE_GUI_SHOTS";

std::string Cp(const char* utf8) { return Utf8ToCp932Lossy(utf8); }

using test::CopyGoldenDay;
using MessageAnswerer = test::BoxAnswerer;
// The window over an emulated JV-Link playing `service`, at noon of the Saturday.
using Window = test::TestWindow;




// Runs `step` once on the next modal window of type T; the window is closed after it (also when
// a check of the step failed).
template <class T>
void WhenModal(std::function<void(T*)> step) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      step(window);
      if (window->isVisible()) static_cast<QDialog*>(window)->reject();
    }
  });
  timer->start(10);
}

void SaveShot(QWidget* widget, const char* name) {
  const QByteArray folder = qgetenv(kShotsVariable);
  if (folder.isEmpty()) return;
  QVERIFY(widget->grab().save(QString::fromUtf8(folder) + "/" + name + ".png"));
}

std::string FileBytes(const fs::path& path) { return ReadFileBytes(path).value_or("<missing>"); }

// torvane-cli with the arguments; stdout as bytes.
QByteArray RunCli(const QStringList& arguments) {
  QProcess cli;
  cli.start(TORVANE_CLI_PATH, arguments);
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
    qWarning() << arguments << cli.readAllStandardError();
    return "<failed>";
  }
  return cli.readAllStandardOutput();
}

QString Path(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

class AuxiliaryTest : public QObject {
  Q_OBJECT

 private slots:
  void CopyWindowCopiesWhatTheCommandLineCopies() {
    QTemporaryDir dir;
    const fs::path app = dir.path().toStdString();
    CopyGoldenDay(app);
    Window w(app);
    QVERIFY(w.window.LoadDay(Cp(kGoldenDayUtf8)));
    w.window.SelectRace(3);
    const std::vector<std::string> races = w.controller.race_list();
    const std::string day_text = Cp(kGoldenDayUtf8);

    bool checked = false;
    WhenModal<CopyWindow>([&](CopyWindow* copy) {
      auto* combo = copy->findChild<QComboBox*>("DateCombo");
      QCOMPARE(copy->findChild<QLabel*>("DateLabel")->text(), QString::fromUtf8(kGoldenDayUtf8));
      QCOMPARE(combo->count(), static_cast<int>(races.size()));
      QCOMPARE(combo->currentIndex(), 3);  // the main race list's selection
      auto* label1 = copy->findChild<QLabel*>("Label1");
      auto* label2 = copy->findChild<QLabel*>("Label2");
      auto* text = copy->findChild<QPlainTextEdit*>("RichEdit1");
      // Every kind of race 3 through its button, byte for byte as torvane-cli copies it; then
      // two kinds of another race chosen in DateCombo.
      struct Case {
        int race;
        CopyKind kind;
      };
      std::vector<Case> cases;
      for (const CopyKindInfo& info : CopyKinds()) cases.push_back({3, info.kind});
      cases.push_back({7, CopyKind::Shutuba});
      cases.push_back({7, CopyKind::Indicators});
      for (const Case& c : cases) {
        const CopyKindInfo& info = *std::find_if(
            CopyKinds().begin(), CopyKinds().end(),
            [&](const CopyKindInfo& i) { return i.kind == c.kind; });
        combo->setCurrentIndex(c.race);
        QPushButton* button = nullptr;
        for (QPushButton* candidate : copy->findChildren<QPushButton*>())
          if (candidate->text() == QString::fromUtf8(info.button.data(), info.button.size()))
            button = candidate;
        QVERIFY2(button, info.button.data());
        button->click();
        const QByteArray expected =
            RunCli({"--app-dir", dir.path(), "copy", QString::fromUtf8(info.cli_name.data()),
                    "--day", QString::fromUtf8(kGoldenDayUtf8), "--race",
                    QString::number(c.race)});
        const std::string race_text = races[static_cast<size_t>(c.race)];
        QCOMPARE(QByteArray::fromStdString(ToCp932(QApplication::clipboard()->text())), expected);
        QCOMPARE(QByteArray::fromStdString(
                     CopyText(w.controller.day(), c.race, c.kind, day_text, race_text)),
                 expected);
        QCOMPARE(text->toPlainText(), FromCp932(expected.toStdString()).replace("\r\n", "\n"));
        QCOMPARE(label1->text(), FromCp932(CopyConfirmation(c.kind, day_text, race_text)));
        QCOMPARE(label2->text(), FromCp932(CopyUsageHint()));
      }
      copy->resize(760, 520);
      SaveShot(copy, "copy_window");
      checked = true;
      copy->findChild<QPushButton*>("BitBtn1")->click();
    });
    w.window.Run(Tr("クリップボードへコピー"));
    QVERIFY(checked);
  }

  void CopyWindowRefusesWithoutADayOrWithoutOdds() {
    MessageAnswerer answers;
    {  // no day loaded
      QTemporaryDir dir;
      Window w(dir.path().toStdString());
      w.window.Run(Tr("クリップボードへコピー"));
      QCOMPARE(answers.Take(), QStringList{Tr("データが読み込まれていません。")});
    }
    {  // a day of cards without odds
      test::SmallDay small(9, 8);
      small.Write();
      Window w(small.dir.path());
      QVERIFY(w.window.LoadDay(small.Entry()));
      w.window.Run(Tr("クリップボードへコピー"));
      QCOMPARE(answers.Take(), QStringList{Tr("オッズが未取得です。")});
    }
    QVERIFY(!QApplication::activeModalWidget());
  }

  void BetFileIsWrittenInTheChosenNotation() {
    QTemporaryDir dir;
    const fs::path app = dir.path().toStdString();
    CopyGoldenDay(app);
    Window w(app);
    MessageAnswerer answers;

    // Nothing loaded: refused.
    w.window.Run(Tr("買い目ﾌｧｲﾙ"));
    QCOMPARE(answers.Take(), QStringList{Tr("ﾃﾞｰﾀを読み込んでください。")});

    QVERIFY(w.window.LoadDay(Cp(kGoldenDayUtf8)));
    int race = -1;
    for (int i = 0; i < static_cast<int>(w.controller.race_list().size()) && race < 0; ++i) {
      w.window.SelectRace(i);
      if (!BetTickets(w.controller.model()).empty()) race = i;
    }
    QVERIFY(race >= 0);
    const RaceSlot& slot = w.controller.Context().race();
    const std::vector<std::string> tickets = BetTickets(w.controller.model());
    const fs::path file = app / "kaime" / BetFileName(slot);

    w.window.Run(Tr("買い目ﾌｧｲﾙ"));
    QCOMPARE(answers.Take(), QStringList{FromCp932(BetFileMessage(slot, int(tickets.size())))});
    QCOMPARE(FileBytes(file), BetFileText(slot, tickets, Cp("3連複")));
    QVERIFY(FileBytes(file).find(Cp(" 3連複 ")) != std::string::npos);

    // The notation window: nothing chosen at first (the default shown), "三連複" saved, and
    // chosen again at the next opening; the next bet file spells it so.
    std::optional<int> first_choice, second_choice;
    WhenModal<NotationWindow>([&](NotationWindow* notation) {
      auto* items = notation->findChild<QComboBox*>();
      first_choice = items->currentIndex();
      SaveShot(notation, "notation_window");
      notation->findChild<QPushButton*>()->click();  // no choice: nothing written
      QVERIFY(!fs::exists(app / "FmrSRF.txt"));
      items->setCurrentIndex(2);
      notation->findChild<QPushButton*>()->click();
      QVERIFY(notation->isVisible());  // the window stays open
      notation->reject();
    });
    w.window.Run(Tr("買い目ﾌｧｲﾙ表記設定"));
    QCOMPARE(first_choice, std::optional<int>(-1));
    QCOMPARE(FileBytes(app / "FmrSRF.txt"), Cp("三連複") + "\r\n");
    WhenModal<NotationWindow>([&](NotationWindow* notation) {
      second_choice = notation->findChild<QComboBox*>()->currentIndex();
      notation->reject();
    });
    w.window.Run(Tr("買い目ﾌｧｲﾙ表記設定"));
    QCOMPARE(second_choice, std::optional<int>(2));
    w.window.Run(Tr("買い目ﾌｧｲﾙ"));
    QCOMPARE(answers.Take().size(), 1);
    QCOMPARE(FileBytes(file), BetFileText(slot, tickets, Cp("三連複")));

    // A race of four runners has no simulation of its own.
    test::SmallDay small(9, 4);
    small.Write();
    Window s(small.dir.path());
    QVERIFY(s.window.LoadDay(small.Entry()));
    s.window.SelectRace(2);
    s.window.Run(Tr("買い目ﾌｧｲﾙ"));
    QCOMPARE(answers.Take(), QStringList{Tr("買い目が作成されていません。")});
    QVERIFY(!fs::exists(small.dir.path() / "kaime"));
  }

  void SignalHorsesAreRegisteredAndDeletedAndMarked() {
    QTemporaryDir dir;
    const fs::path app = dir.path().toStdString();
    CopyGoldenDay(app);
    Window w(app);
    MessageAnswerer answers;
    const fs::path list_file = app / "memoba.mem";

    // No day: the current race has no odds.
    w.window.Run(Tr("Myｼｸﾞﾅﾙ馬"));
    QCOMPARE(answers.Take(), QStringList{Tr("オッズが未取得です。")});

    QVERIFY(w.window.LoadDay(Cp(kGoldenDayUtf8)));
    int race = -1;  // a race of many runners with its second snapshot (marks need it)
    for (int i = 0; i < static_cast<int>(w.controller.race_list().size()) && race < 0; ++i)
      if (w.controller.day().Slots[i].OzPresent[kO1][2] && w.controller.day().Slots[i].Horses() >= 8)
        race = i;
    QVERIFY(race >= 0);
    w.window.SelectRace(race);
    auto hits = [&] {  // names of the analysis table's rows marked "hit"
      std::vector<std::string> names;
      const Grid* grid = w.controller.model().FindGrid("StringGrid10");
      for (size_t row = 1; row < grid->size(); ++row)
        if (w.controller.model().Cell("StringGrid10", row, 14) == "hit")
          names.emplace_back(TrimBlanks(w.controller.model().Cell("StringGrid10", row, 3)));
      std::sort(names.begin(), names.end());
      return names;
    };
    auto name_of_row = [&](int row) {
      return std::string(w.controller.model().Cell("StringGrid10", size_t(row) + 1, 3));
    };
    QVERIFY(hits().empty());

    // First opening: only the registration page. Rows 0 and 2 ticked by mouse, row 4 ticked
    // twice (so not), then registered.
    std::vector<std::string> registered = {name_of_row(0), name_of_row(2)};
    WhenModal<SignalHorseWindow>([&](SignalHorseWindow* memo) {
      QVERIFY(memo->pages()->isTabVisible(0));
      QVERIFY(!memo->pages()->isTabVisible(1));
      QTableWidget* table = memo->registration();
      QCOMPARE(table->rowCount(), w.controller.day().Slots[race].Horses());
      QCOMPARE(ToCp932(table->item(2, 3)->text()), name_of_row(2));
      for (int row : {0, 2, 4, 4}) {
        const QRect cell = table->visualRect(table->model()->index(row, 3));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
      }
      QCOMPARE(table->item(0, 2)->text(), QString("1"));
      QCOMPARE(table->item(4, 2)->text(), QString());
      SaveShot(memo, "signal_horses_registration");
      memo->Register();
      QVERIFY(memo->pages()->isTabVisible(1));
      QCOMPARE(memo->registered()->rowCount(), 2);
      QCOMPARE(memo->registered()->item(1, 0)->text(), QString("    2"));
      memo->accept();
    });
    w.window.Run(Tr("Myｼｸﾞﾅﾙ馬"));
    QCOMPARE(answers.Take(), QStringList{Tr("ﾁｪｯｸした馬を登録しました。")});
    std::sort(registered.begin(), registered.end());
    QCOMPARE(FileBytes(list_file), JoinLinesCrLf(w.controller.startup().signal_horses.names()));
    QCOMPARE(w.controller.startup().signal_horses.size(), size_t(2));
    std::vector<std::string> trimmed;
    for (const std::string& name : registered) trimmed.emplace_back(TrimBlanks(name));
    std::sort(trimmed.begin(), trimmed.end());
    QCOMPARE(hits(), trimmed);  // the race was selected again: the marks show at once
    QCOMPARE(w.controller.current_race(), race);

    // Second opening: the same horse ticked again is not added twice; then the first name is
    // deleted with the context menu, then the rest.
    WhenModal<SignalHorseWindow>([&](SignalHorseWindow* memo) {
      QVERIFY(memo->pages()->isTabVisible(0) && memo->pages()->isTabVisible(1));
      QCOMPARE(memo->registration()->item(0, 2)->text(), QString());  // checks cleared
      memo->ToggleRow(0);
      memo->Register();
      QCOMPARE(memo->registered()->rowCount(), 2);

      memo->pages()->setCurrentIndex(1);
      QTableWidget* names = memo->registered();
      names->selectRow(0);
      SaveShot(memo, "signal_horses_deletion");
      QAction* remove = memo->findChild<QAction*>("DeleteAction");
      QVERIFY(remove);
      remove->trigger();
      QCOMPARE(names->rowCount(), 1);
      QCOMPARE(names->item(0, 0)->text(), QString("1"));  // plain numbers after a deletion
      QCOMPARE(FileBytes(list_file), w.controller.startup().signal_horses.names()[0] + "\r\n");
      QCOMPARE(hits().size(), size_t(1));

      memo->DeleteRows(0, 0);  // the last name: one empty row stays
      QCOMPARE(names->rowCount(), 1);
      QCOMPARE(names->item(0, 1)->text(), QString());
      memo->accept();
    });
    w.window.Run(Tr("Myｼｸﾞﾅﾙ馬"));
    QCOMPARE(answers.Take(), QStringList{Tr("ﾁｪｯｸした馬を登録しました。")});
    QCOMPARE(FileBytes(list_file), std::string("\r\n"));
    QVERIFY(hits().empty());
  }

  void CompanionImportAndRaceVideoOnASimulatedSaturday() {
    using namespace std::chrono;
    QTemporaryDir dir;
    const fs::path app = fs::path(dir.path().toStdString()) / "app";
    const fs::path service = fs::path(dir.path().toStdString()) / "service";
    sim::SimOptions options;
    options.from = sys_days{year{2026} / June / 6};
    options.to = options.from;
    std::string error;
    QVERIFY2(sim::GenerateService(options, service, &error), error.c_str());
    QVERIFY(RunCli({"--app-dir", Path(app), "download", "--from", "2026/06/01 00:00:00",
                    "--service", Path(service), "--clock", "2026-06-05 20:00", "--speed", "0"}) !=
            "<failed>");

    Window w(app, service);
    MessageAnswerer answers;
    const std::string saturday = Cp(kSaturdayUtf8);

    // No folder chosen yet.
    w.window.Run(Tr("時系列ｵｯｽﾞより取得"));
    QCOMPARE(answers.Take(), QStringList{Tr("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定をしてください。")});

    // The folder dialog starts at the application folder; the chosen folder is stored.
    QString title, start;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      start = dialog->directory().absolutePath();
      SaveShot(dialog, "companion_folder_dialog");
      dialog->setDirectory(Path(service / "companion"));  // nothing selected in it: the folder
      static_cast<QDialog*>(dialog)->accept();  // as the OK button does
    });
    w.window.Run(Tr("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定"));
    QCOMPARE(title, Tr("時系列ｵｯｽﾞﾃﾞｰﾀﾌｫﾙﾀﾞの指定"));
    QCOMPARE(fs::path(start.toStdString()), fs::canonical(app));
    QCOMPARE(fs::path(Read(w.controller.startup().settings, kDirJikeiretu)),
             fs::canonical(service / "companion"));

    // No day loaded yet.
    w.window.Run(Tr("時系列ｵｯｽﾞより取得"));
    QCOMPARE(answers.Take(),
             QStringList{Tr("ｵｯｽﾞを読み込みたい当日の開催日ﾃﾞｰﾀを読み込んでください。")});

    // The cards alone: no snapshot. After the import every race has both snapshots of every
    // kind, and the day on screen was read again.
    QVERIFY(w.window.LoadDay(saturday));
    const int races = static_cast<int>(w.controller.race_list().size());
    QVERIFY(races >= 24);
    QVERIFY(!w.controller.day().Slots[0].OzPresent[kO1][1]);
    w.window.SelectRace(4);
    w.window.Run(Tr("時系列ｵｯｽﾞより取得"));
    CompanionCounts all{};
    for (int k = 1; k <= 5; ++k) all[k] = {0, races, races};
    QCOMPARE(answers.Take(), QStringList{FromCp932(CompanionImportMessage(all)).replace("\r\n", "\n")});
    for (int slot = 0; slot < races; ++slot)
      for (int k = 1; k <= 5; ++k)
        QVERIFY(w.controller.day().Slots[slot].OzPresent[k][1] &&
                w.controller.day().Slots[slot].OzPresent[k][2]);
    QCOMPARE(w.controller.current_race(), 4);

    // JRA-RV: a race with a video plays it (the service logs the play), one without says so.
    const std::vector<std::string> video_keys =
        ReadLines(service / "video" / "races.txt").value_or(std::vector<std::string>{});
    std::optional<int> with_video, without_video;
    for (int slot = 0; slot < races; ++slot) {
      const std::string key = RaceVideoKey(w.controller.day().RawRA[slot].view());
      const bool listed = std::find(video_keys.begin(), video_keys.end(), key) != video_keys.end();
      (listed ? with_video : without_video) = (listed ? with_video : without_video).value_or(slot);
    }
    QVERIFY(with_video && without_video);
    const fs::path play_log = service / "video" / "play-log.txt";
    w.window.SelectRace(*without_video);
    w.window.Run(Tr("JRA-RV"));
    QCOMPARE(answers.Take(), QStringList{Tr("このレースの映像はありません。")});
    QVERIFY(!fs::exists(play_log));
    w.window.SelectRace(*with_video);
    w.window.Run(Tr("JRA-RV"));
    QVERIFY(answers.Take().isEmpty());
    const std::string played = FileBytes(play_log);
    QVERIFY2(played.find(RaceVideoKey(w.controller.day().RawRA[*with_video].view())) !=
                 std::string::npos,
             played.c_str());

    // Without a race selected in the race list (the list made again), and without a day.
    w.window.RefillDayList();
    w.window.Run(Tr("JRA-RV"));
    QCOMPARE(answers.Take(), QStringList{Tr("レースが選択されていません。")});
    Window empty(fs::path(dir.path().toStdString()) / "empty", service);
    empty.window.Run(Tr("JRA-RV"));
    QCOMPARE(answers.Take(), QStringList{Tr("開催日が選択されていません。")});
    QCOMPARE(FileBytes(play_log), played);
  }
};

QTEST_MAIN(AuxiliaryTest)
#include "auxiliary_gui.moc"
