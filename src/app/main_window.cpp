/*
 * Builds the main analysis window and routes the user's actions to the race-day controller. The
 * constructor lays out the toolbar with the race header, the day and race lists, the status panel,
 * the odds-pair bar and the tabbed pages or start panel. Buttons and menu items call Run with a
 * caption, which looks the caption up in commands_ and otherwise reports the command as
 * unavailable. Day loads go through LoadDay, guarded by reload_gate_, and the controller's
 * modelChanged drives Refresh, which pushes the model into the labels bound in binder_. The
 * refilling_ flag keeps list signals from selecting races while the lists are rebuilt. JV-Link is
 * initialised on the first show.
 */
#include "app/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/help_windows.h"
#include "app/grid_view.h"
#include "app/pages/odds_chart_page.h"
#include "app/pages/pages.h"
#include "app/please_wait_window.h"
#include "app/start_panel.h"
#include "app/qt_text.h"
#include "racing/bytes.h"
#include "shell/settings_keys.h"
#include "analysis/race_header.h"
#include "export/clipboard_texts.h"
#include "export/csv_export.h"
#include "views/grid_layouts.h"

namespace torvane::app {
namespace {

// The table face from the settings is converted from CP932; the TypeWriter hint lets Qt fall back
// to a fixed-pitch face when the named one is not installed. Sizes are in pixels, 13 by default.
QFont FixedFont(int px = 13) {
  QFont font(FromCp932(TableFontFace()));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(px);
  return font;
}

// A 14-pixel fixed-font label for the race header; a min_width of 0 leaves the label's own minimum
// width alone.
QLabel* HeaderLabel(QWidget* parent, int min_width = 0) {
  auto* label = new QLabel(parent);
  label->setFont(FixedFont(14));
  if (min_width > 0) label->setMinimumWidth(min_width);
  return label;
}

}  // namespace

MainWindow::MainWindow(RaceDayController& controller, JvLink& link, const Clock& clock,
                       QWidget* parent)
    : QMainWindow(parent),
      controller_(controller),
      link_(link),
      clock_(clock),
      // The gate brackets its own reloads.
      reload_gate_([this] {
        // Calls LoadDayNow, not LoadDay: the gate marks its own reload as a load, and LoadDay
        // returns false at once while loading() is true.
        if (controller_.day_loaded()) LoadDayNow(controller_.day_entry());
      }) {
  // Each Register call fills commands_, keyed by the translated caption, with services_. Run must
  // be given the same caption, without the menu's "(&X)" accelerator part, or it falls back to
  // NotYetAvailable.
  RegisterAcquisitionCommands(commands_, services_);
  RegisterAuxiliaryCommands(commands_, services_);
  RegisterPrintCommands(commands_, services_);
  RegisterDeveloperCommands(commands_, services_);
  RegisterBacktestCommands(commands_, services_);
  // The connection settings window is registered here directly rather than through a Register
  // call, under the caption the ｵﾌﾟｼｮﾝ menu passes to Run.
  commands_[Tr("JV-Link接続設定")] = [this] { ShowJvLinkSettings(); };
  setWindowTitle(Tr("Torvane２ for JRA-VAN Data Lab."));
  // The menus read controller_.startup() (the developer marker and the close-list setting), so
  // they reflect the settings as they were at start-up.
  BuildMenus();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildToolbar());
  auto* body = new QHBoxLayout;
  body->addWidget(BuildListPanel());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildStatusPanel());
  right->addWidget(BuildPairBar());
  // The pages and the start panel share the right column, each with stretch 1; Refresh shows
  // exactly one of them, according to the model's pages_visible.
  pages_ = BuildPages();
  right->addWidget(pages_, 1);
  // The second callback refills the day list before loading the demo day, so that LoadDayNow's
  // findText can find and select the demo entry in the combo box.
  start_panel_ = new StartPanel(
      controller_.startup().app_dir,
      {[this] { Run(Tr("JVデータ取得")); },
       [this] {
         RefillDayList();
         LoadDay(ToCp932(Tr(kDemoDayEntry)));
       }},
      this);
  right->addWidget(start_panel_, 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  setCentralWidget(central);
  statusBar()->showMessage(QString());
  // Opened after the status bar exists, since a problem with the archive is shown there.
  OpenOddsArchive();

  // Must follow BuildPages: the grids are found by object name among this window's children, and a
  // grid that does not exist yet is skipped.
  AddTableContextMenus();
  // Connected before the first Refresh, so every later model change repaints the window.
  connect(&controller_, &RaceDayController::modelChanged, this, &MainWindow::Refresh);
  RefillDayList();
  Refresh();
  // Placement is restored last, after the layout has been built, so the stored size overrides the
  // size the layout would choose.
  RestorePlacement();
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(Tr("ﾌｧｲﾙ(&F)"));
  file->addAction(Tr("時系列ｵｯｽﾞより取得(&T)"), this,
                  [this] { Run(Tr("時系列ｵｯｽﾞより取得")); });
  QAction* series = file->addAction(Tr("時系列ｵｯｽﾞを履歴へ取込(&H)..."), this,
                                    [this] { Run(Tr("時系列ｵｯｽﾞを履歴へ取込")); });
  series->setStatusTip(Tr("JV-Linkの時系列ｵｯｽﾞ（単複枠・馬連）をｵｯｽﾞ履歴に保存します"));
  file->addAction(Tr("クリップボードへコピー(&C)"), this,
                  [this] { Run(Tr("クリップボードへコピー")); });
  QAction* print = file->addAction(Tr("印刷(&P)..."), this, [this] { Run(Tr("印刷")); });
  print->setStatusTip(Tr("ﾌｧｲﾙを印刷します"));
  QAction* setup = file->addAction(Tr("ﾌﾟﾘﾝﾀの設定(&R)..."), this,
                                   [this] { Run(Tr("ﾌﾟﾘﾝﾀの設定")); });
  setup->setStatusTip(Tr("ﾌﾟﾘﾝﾀの設定を変更します"));
  file->addSeparator();
  QAction* exit = file->addAction(Tr("終了(&X)"), this, &QWidget::close);
  exit->setStatusTip(Tr("このｱﾌﾟﾘｹｰｼｮﾝを終了します"));

  QMenu* options = menuBar()->addMenu(Tr("ｵﾌﾟｼｮﾝ(&O)"));
  options->addAction(Tr("ﾃﾞｰﾀ取得時刻設定"), this,
                     [this] { Run(Tr("ﾃﾞｰﾀ取得時刻設定")); });
  options->addAction(Tr("JV-Link接続設定"), this, [this] { Run(Tr("JV-Link接続設定")); });
  // The check state starts from the start-up setting; each toggle writes kDatalistClose at once. A
  // failed write is reported, but the check stays as the user set it.
  close_list_action_ = options->addAction(Tr("読込後、ﾃﾞｰﾀﾘｽﾄを消す"));
  close_list_action_->setCheckable(true);
  close_list_action_->setChecked(controller_.startup().close_list_after_load);
  close_list_action_->setStatusTip(Tr("分析用ﾃﾞｰﾀ読込後、ﾃﾞｰﾀﾘｽﾄを消します"));
  connect(close_list_action_, &QAction::toggled, this, [this](bool checked) {
    std::string error;
    if (!Write(controller_.startup().settings, kDatalistClose, checked, &error))
      ShowMessage(QString::fromStdString(error));
  });

  QMenu* folders = menuBar()->addMenu(Tr("ﾌｫﾙﾀﾞ指定(&S)"));
  folders->addAction(Tr("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定(&J)"), this,
                     [this] { Run(Tr("時系列ｵｯｽﾞﾌｫﾙﾀﾞ指定")); });

  QMenu* backtest = menuBar()->addMenu(Tr("検証(&V)"));
  QAction* backtest_window =
      backtest->addAction(Tr("ｼｸﾞﾅﾙ・買い目の検証(&B)..."), this, [this] { Run(Tr("検証")); });
  backtest_window->setStatusTip(
      Tr("保存済みの開催日で、各ｼｸﾞﾅﾙ・買い目に従った場合の回収率を調べます"));

  // The developer statistics, only with the developer marker.
  if (controller_.startup().developer_marker) {
    QMenu* developer = menuBar()->addMenu(Tr("開発用"));
    // The item pointers refer to string literals, which live for the whole program, so capturing
    // them by value keeps each lambda valid after the loop ends.
    for (const char* item : {"統計書込", "統計計算", "統計コース別", "統計条件別", "統計頭数別"})
      developer->addAction(Tr(item), this, [this, item] { Run(Tr(item)); });
  }

  QMenu* help = menuBar()->addMenu(Tr("ﾍﾙﾌﾟ(&H)"));
  help->addAction(Tr("目次(&C)"), this, &MainWindow::ShowHelp);
  help->addAction(Tr("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), this, &MainWindow::ShowVersion);
}

QWidget* MainWindow::BuildToolbar() {
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* commands = new QHBoxLayout;
  // A null hint leaves the button without a status tip. The button is returned so that a caller
  // can keep it, as is done for the manual odds button.
  auto add_button = [&](const char* caption, const char* hint, auto slot) {
    auto* button = new QPushButton(Tr(caption), bar);
    if (hint) button->setStatusTip(Tr(hint));
    connect(button, &QPushButton::clicked, this, slot);
    commands->addWidget(button);
    return button;
  };
  add_button("終了", "ソフトを終了します", [this] { close(); });
  add_button("ﾍﾙﾌﾟ", "ﾍﾙﾌﾟの目次を表示します", [this] { ShowHelp(); });
  add_button("ﾊﾞｰｼﾞｮﾝ情報", nullptr, [this] { ShowVersion(); });
  add_button("JVデータ取得", nullptr, [this] { Run(Tr("JVデータ取得")); });
  manual_odds_button_ = add_button("ｵｯｽﾞ手動取得", nullptr, [this] { Run(Tr("ｵｯｽﾞ手動取得")); });
  manual_odds_button_->setObjectName("OzGetBtn");
  add_button("Myｼｸﾞﾅﾙ馬", nullptr, [this] { Run(Tr("Myｼｸﾞﾅﾙ馬")); });
  if (controller_.startup().developer_marker) {
    add_button("的中", nullptr, [this] { Run(Tr("的中")); });
    add_button("穴的中", nullptr, [this] { Run(Tr("穴的中")); });
  }
  auto_check_ = new QCheckBox(Tr("ｵｯｽﾞ自動取得"), bar);
  // The box runs its command only when one is registered; otherwise it unchecks itself, so it is
  // never left checked with nothing running.
  connect(auto_check_, &QCheckBox::clicked, this, [this] {
    if (commands_.count(Tr("ｵｯｽﾞ自動取得"))) {
      Run(Tr("ｵｯｽﾞ自動取得"));
    } else {
      auto_check_->setChecked(false);
      NotYetAvailable(Tr("ｵｯｽﾞ自動取得"));
    }
  });
  commands->addWidget(auto_check_);
  layout->addLayout(commands);

  // The race header on the pale information colour.
  auto* header = new QFrame(bar);
  header->setFrameShape(QFrame::StyledPanel);
  header->setAutoFillBackground(true);
  QPalette p = header->palette();
  p.setColor(QPalette::Window, ToQColor(Color::InfoBackground()));
  header->setPalette(p);
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(4, 2, 4, 2);
  // The position of a header label: grid row, column, column span, minimum width in pixels and the
  // tint the binder applies.
  struct Place {
    const char* name;
    int row, col, span, width;
    Tint tint;
  };
  // For example, "Label3D3" sits at row 0, column 3 and spans two columns with at least 220 px,
  // while "Label3D4" spans columns 0–3 of row 1.
  const Place places[] = {
      {"Label3D115", 0, 0, 1, 70, Tint::Background}, {"Label3D1", 0, 1, 1, 40, Tint::Background},
      {"Label3D2", 0, 2, 1, 30, Tint::Background},   {"Label3D3", 0, 3, 2, 220, Tint::Background},
      {"StaticText8", 0, 5, 1, 90, Tint::Background}, {"Label3D4", 1, 0, 4, 300, Tint::Background},
      {"Label3D5", 1, 4, 1, 50, Tint::Background},   {"Label3D6", 1, 5, 1, 90, Tint::Background},
      {"Label3D7", 2, 0, 1, 40, Tint::Background},   {"Label3D8", 2, 1, 1, 60, Tint::Background},
      {"Label3D9", 2, 2, 2, 110, Tint::Background},  {"Label3D10", 2, 4, 1, 130, Tint::Text},
      {"Label3D110", 2, 5, 1, 40, Tint::Background},
  };
  for (const Place& place : places) {
    QLabel* label = HeaderLabel(header, place.width);
    grid->addWidget(label, place.row, place.col, 1, place.span);
    // The binder keeps the label under its name, so that each Refresh fills it from the model.
    binder_.Label(label, place.name, place.tint);
  }
  // Stretch 1 gives the header all the width left over by the buttons.
  layout->addWidget(header, 1);
  return bar;
}

QWidget* MainWindow::BuildListPanel() {
  list_panel_ = new QWidget(this);
  auto* layout = new QVBoxLayout(list_panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  day_list_ = new QComboBox(list_panel_);
  day_list_->setFont(FixedFont());
  race_list_ = new QListWidget(list_panel_);
  race_list_->setFont(FixedFont());
  race_list_->setMinimumWidth(170);
  download_label_ = new QLabel(list_panel_);
  download_label_->setObjectName("DLlabel");
  download_label_->setWordWrap(true);
  layout->addWidget(day_list_);
  layout->addWidget(race_list_, 1);
  layout->addWidget(download_label_);
  list_panel_->setMaximumWidth(200);

  // The context action that loads every day exists only with the continuous-load marker.
  if (controller_.startup().continuous_load_marker) {
    day_list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* load_all = new QAction(Tr("連続読込"), day_list_);
    connect(load_all, &QAction::triggered, this, [this] { LoadEveryDay(); });
    day_list_->addAction(load_all);
  }
  // activated fires only on a choice made by the user, so the setCurrentIndex calls in
  // RefillDayList and LoadDayNow never start a load.
  connect(day_list_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) LoadDay(ToCp932(day_list_->itemText(index)));
  });
  connect(race_list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Rows emitted while the lists are refilled, and the row of the race already selected, are
    // ignored; this keeps SelectRace's own setCurrentRow from selecting the race again.
    if (!refilling_ && row >= 0 && row != controller_.current_race()) SelectRace(row);
  });
  return list_panel_;
}

QWidget* MainWindow::BuildStatusPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* f_button = new QPushButton(Tr("F"), panel);
  f_button->setFixedWidth(28);
  // The F button shows or hides the whole panel of day and race lists.
  connect(f_button, &QPushButton::clicked, this,
          [this] { list_panel_->setVisible(!list_panel_->isVisible()); });
  layout->addWidget(f_button);

  // Odds acquisition times: "[1回目]" and "[2回目]" rows of the five odds kinds.
  auto* times = new QGroupBox(Tr("ｵｯｽﾞ取得時刻"), panel);
  auto* grid = new QGridLayout(times);
  grid->setContentsMargins(4, 2, 4, 2);
  const char* kinds[] = {"単複枠：", "馬連　：", "ワイド：", "馬単　：", "三連複："};
  // Captions go in columns 1, 3, 5, 7 and 9 (1 + 2k), so ワイド (k = 2) is in column 5; column 0
  // holds the row captions.
  for (int k = 0; k < 5; ++k) {
    auto* caption = new QLabel(Tr(kinds[k]), times);
    caption->setFont(FixedFont(12));
    grid->addWidget(caption, 0, 1 + 2 * k);
  }
  for (int s = 1; s <= 2; ++s) {
    grid->addWidget(new QLabel(s == 1 ? Tr("[1回目]") : Tr("[2回目]"), times), s, 0);
    for (int k = 0; k < 5; ++k) {
      auto* label = new QLabel(times);
      label->setFont(FixedFont(12));
      label->setMinimumWidth(44);
      grid->addWidget(label, s, 1 + 2 * k);
      // Row 1 binds to the OzTime1 family and row 2 to OzTime2, with entry k under the k-th
      // caption.
      binder_.FamilyEntry(label, s == 1 ? "OzTime1" : "OzTime2", k, Tint::Text);
    }
  }
  layout->addWidget(times);

  // UpDown1: the previous and next race.
  previous_race_ = new QToolButton(panel);
  previous_race_->setArrowType(Qt::LeftArrow);
  previous_race_->setObjectName("UpDown1Previous");
  next_race_ = new QToolButton(panel);
  next_race_->setArrowType(Qt::RightArrow);
  next_race_->setObjectName("UpDown1Next");
  // With fewer than two races it does nothing. The target is clamped to the list, so with 12
  // races, stepping +1 from position 11 gives 11 again and no selection is made; likewise stepping
  // -1 from 0.
  auto step = [this](int delta) {
    const int count = static_cast<int>(controller_.race_list().size());
    if (count < 2) return;
    const int target = std::clamp(controller_.current_race() + delta, 0, count - 1);
    if (target != controller_.current_race()) SelectRace(target);
  };
  // Each button's lambda holds its own copy of step, which captures this.
  connect(previous_race_, &QToolButton::clicked, this, [step] { step(-1); });
  connect(next_race_, &QToolButton::clicked, this, [step] { step(+1); });
  layout->addWidget(previous_race_);
  layout->addWidget(next_race_);

  auto* quick = new QPushButton(Tr("速報ｵｯｽﾞ"), panel);
  connect(quick, &QPushButton::clicked, this, [this] { Run(Tr("速報ｵｯｽﾞ")); });
  auto* video = new QPushButton(Tr("JRA-RV"), panel);
  video->setStatusTip(Tr("JRAレーシングビュアーを起動します"));
  connect(video, &QPushButton::clicked, this, [this] { Run(Tr("JRA-RV")); });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(quick);
  buttons->addWidget(video);
  layout->addLayout(buttons);

  // Signal groups.
  auto signal_group = [&](const char* title,
                          std::initializer_list<std::pair<const char*, const char*>> rows) {
    auto* group = new QGroupBox(Tr(title), panel);
    auto* form = new QGridLayout(group);
    form->setContentsMargins(4, 2, 4, 2);
    int row = 0;
    for (const auto& [caption, name] : rows) {
      form->addWidget(new QLabel(Tr(caption), group), row, 0);
      auto* value = new QLabel(group);
      value->setFont(FixedFont(12));
      value->setMinimumWidth(60);
      form->addWidget(value, row++, 1);
      binder_.Label(value, name);
    }
    layout->addWidget(group);
  };
  signal_group("上位馬占有ｼｸﾞﾅﾙ", {{"２頭", "StaticText14"},
                                   {"３頭", "StaticText15"},
                                   {"得票70%", "StaticText16"}});
  signal_group("信頼度ｼｸﾞﾅﾙ", {{"単勝", "StaticText19"}, {"連勝", "StaticText20"}});

  auto* results = new QGroupBox(Tr("結果情報"), panel);
  auto* results_layout = new QVBoxLayout(results);
  auto* show = new QPushButton(Tr("表示"), results);
  show->setStatusTip(Tr("レース結果の簡易表示窓を出します。"));
  connect(show, &QPushButton::clicked, this, [this] { Run(Tr("結果情報 表示")); });
  auto* get = new QPushButton(Tr("取得"), results);
  get->setStatusTip(Tr("レース結果の簡易表示窓を出します。"));
  connect(get, &QPushButton::clicked, this, [this] { Run(Tr("結果情報 取得")); });
  results_layout->addWidget(show);
  results_layout->addWidget(get);
  layout->addWidget(results);
  layout->addStretch(1);
  return panel;
}

QTabWidget* MainWindow::BuildPages() {
  // The tab captions and their order are the ones ShowTab matches against. All pages share
  // page_context_.
  auto* tabs = new QTabWidget(this);
  PageContext& page = page_context_;
  tabs->addTab(BuildBetsPage(page), Tr("買い目"));
  tabs->addTab(BuildCardPage(page), Tr("出馬表"));
  tabs->addTab(BuildWinPlaceStudyPage(page), Tr("単複検討表"));
  tabs->addTab(BuildPopularityPage(page), Tr("人気分析"));
  tabs->addTab(BuildGraphsPage(page), Tr("グラフ"));
  tabs->addTab(BuildVoteSharePage(page), Tr("得票率"));
  tabs->addTab(BuildTrioSimulationPage(page), Tr("三連複sim"));
  tabs->addTab(BuildOddsTablesPage(page), Tr("オッズ表"));
  tabs->addTab(BuildResultsPage(page), Tr("成績結果"));
  tabs->addTab(BuildOddsChartPage(page, odds_archive_), Tr("オッズ推移"));
  return tabs;
}

QWidget* MainWindow::BuildPairBar() {
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  odds_caption_ = new QLabel(bar);
  odds_caption_->setObjectName("OddsPairCaption");
  layout->addWidget(odds_caption_, 1);

  // Index 0 picks the second snapshot by minutes before post; index 1 picks both snapshots from
  // the race's announcement times.
  pair_mode_ = new QComboBox(bar);
  pair_mode_->setObjectName("PairMode");
  pair_mode_->addItems({Tr("発走前の分"), Tr("発表から選ぶ")});
  pair_mode_->setStatusTip(Tr("2回目を発走前の分で決めるか、選んだﾚｰｽの発表時刻から2つ選びます"));
  layout->addWidget(pair_mode_);

  const SettingsFile& settings = controller_.startup().settings;
  const int first = Read(settings, kTimeFirst);
  pair_by_minutes_ = new QWidget(bar);
  auto* by_minutes = new QHBoxLayout(pair_by_minutes_);
  by_minutes->setContentsMargins(0, 0, 0, 0);
  by_minutes->addWidget(new QLabel(Tr("1回目"), pair_by_minutes_));
  // kTimeFirst is stored as hhmm. For example, 1030 gives 10:30, and an out-of-range 2575 gives 25
  // % 24 = 1 and 75 % 60 = 15, that is 01:15.
  pair_first_ = new QTimeEdit(QTime(first / 100 % 24, first % 100 % 60), pair_by_minutes_);
  pair_first_->setObjectName("PairFirstTime");
  pair_first_->setDisplayFormat("HH:mm");
  by_minutes->addWidget(pair_first_);
  by_minutes->addWidget(new QLabel(Tr("2回目 発走"), pair_by_minutes_));
  pair_minutes_ = new QSpinBox(pair_by_minutes_);
  pair_minutes_->setObjectName("PairSecondMinutes");
  pair_minutes_->setRange(0, kMaxPairMinutesBeforePost);
  pair_minutes_->setValue(Read(settings, kTimeSecond));
  pair_minutes_->setSuffix(Tr("分前"));
  by_minutes->addWidget(pair_minutes_);
  layout->addWidget(pair_by_minutes_);

  pair_by_announcements_ = new QWidget(bar);
  auto* by_announcements = new QHBoxLayout(pair_by_announcements_);
  by_announcements->setContentsMargins(0, 0, 0, 0);
  by_announcements->addWidget(new QLabel(Tr("1回目"), pair_by_announcements_));
  pair_first_announcement_ = new QComboBox(pair_by_announcements_);
  pair_first_announcement_->setObjectName("PairFirstAnnouncement");
  by_announcements->addWidget(pair_first_announcement_);
  by_announcements->addWidget(new QLabel(Tr("2回目"), pair_by_announcements_));
  pair_second_announcement_ = new QComboBox(pair_by_announcements_);
  pair_second_announcement_->setObjectName("PairSecondAnnouncement");
  by_announcements->addWidget(pair_second_announcement_);
  layout->addWidget(pair_by_announcements_);
  // Hidden at first, to match the initial mode 0.
  pair_by_announcements_->hide();
  connect(pair_mode_, &QComboBox::currentIndexChanged, this, [this](int mode) {
    pair_by_minutes_->setVisible(mode == 0);
    pair_by_announcements_->setVisible(mode == 1);
    // Forced, so that switching modes rebuilds the lists even when the same race is still
    // selected.
    RefillAnnouncementLists(true);
  });

  pair_show_ = new QPushButton(Tr("この時刻で分析"), bar);
  pair_show_->setObjectName("PairShowButton");
  pair_show_->setStatusTip(Tr("ｵｯｽﾞ履歴からこの時刻のｵｯｽﾞで分析します（ﾃﾞｰﾀﾌｧｲﾙは変わりません）"));
  connect(pair_show_, &QPushButton::clicked, this, [this] {
    if (pair_mode_->currentIndex() == 0) {
      const QTime t = pair_first_->time();
      // Mode 0: the first time as hhmm (for example, 09:45 gives 945) and the second as minutes
      // before post, with no second time of day.
      ShowOddsPair(OddsPair{t.hour() * 100 + t.minute(), pair_minutes_->value(), std::nullopt});
      return;
    }
    // An empty announcement list means the archive holds nothing for this race, so the pair is
    // left as it was.
    if (pair_first_announcement_->count() == 0) {
      ShowMessage(Tr("選んだﾚｰｽの発表はｵｯｽﾞ履歴にありません。"));
      return;
    }
    // Mode 1: both times come from the combo boxes' data (hhmm integers); the minutes value is
    // passed along as well.
    ShowOddsPair(OddsPair{pair_first_announcement_->currentData().toInt(),
                          pair_minutes_->value(), pair_second_announcement_->currentData().toInt()});
  });
  layout->addWidget(pair_show_);
  pair_recorded_ = new QPushButton(Tr("記録したｽﾅｯﾌﾟｼｮｯﾄ"), bar);
  pair_recorded_->setObjectName("PairRecordedButton");
  pair_recorded_->setStatusTip(Tr("ﾃﾞｰﾀﾌｧｲﾙに記録した2回のｵｯｽﾞに戻します"));
  // nullopt returns the analysis to the two snapshots recorded in the data file.
  connect(pair_recorded_, &QPushButton::clicked, this, [this] { ShowOddsPair(std::nullopt); });
  layout->addWidget(pair_recorded_);
  return bar;
}

// The pair only takes effect through a reload: it is set on the controller, then the loaded day is
// loaded again so that the analysis is recomputed. Without a loaded day nothing happens. A problem
// reported by the controller is shown after the load.
void MainWindow::ShowOddsPair(const std::optional<OddsPair>& pair) {
  if (!controller_.day_loaded()) return;
  controller_.SetPair(pair);
  LoadDay(controller_.day_entry());
  if (!controller_.pair_problem().empty()) ShowMessage(FromCp932(controller_.pair_problem()));
}

QString MainWindow::OddsCaption() const { return odds_caption_->text(); }

// Works only in announcement mode. The lists are cached by race key: unless forced, an unchanged
// key keeps the user's current picks. With no day or no race selected, the key is empty and both
// lists end up empty.
void MainWindow::RefillAnnouncementLists(bool force) {
  if (pair_mode_->currentIndex() != 1) return;
  const bool selected = controller_.day_loaded() && controller_.current_race() >= 0;
  const std::string race_key =
      selected ? std::string(controller_.Context().race().RaceKey.view()) : std::string();
  if (!force && race_key == listed_race_key_) return;
  listed_race_key_ = race_key;
  pair_first_announcement_->clear();
  pair_second_announcement_->clear();
  if (!selected) return;
  std::string problem;
  const std::vector<int> times = controller_.SelectedRaceAnnouncements(problem);
  // The tooltip carries the controller's problem text; an empty problem clears it.
  pair_by_announcements_->setToolTip(FromCp932(problem));
  for (int hhmm : times) {
    // For example, hhmm 935 shows as "09:35", and the integer is stored as item data.
    const QString text = QString::asprintf("%02d:%02d", hhmm / 100, hhmm % 100);
    pair_first_announcement_->addItem(text, hhmm);
    pair_second_announcement_->addItem(text, hhmm);
  }
  if (times.empty()) return;
  // The first: the shown first snapshot's announcement; the second: the pair's second time of
  // day while one is in use, otherwise the last announcement.
  const std::string_view shown = controller_.Context().race().OzTime[kO1][1].view();
  // A blank shown time looks up -1. When nothing matches, findData gives -1, and std::max selects
  // the first announcement instead.
  const int first = pair_first_announcement_->findData(
      IsBlank(shown) ? -1 : static_cast<int>(ReadInt(shown)));
  pair_first_announcement_->setCurrentIndex(std::max(first, 0));
  const auto& pair = controller_.pair();
  const int second = pair && pair->second_hhmm ? pair_second_announcement_->findData(*pair->second_hhmm) : -1;
  // Since times is not empty here, count() - 1 is a valid index and picks the last announcement.
  pair_second_announcement_->setCurrentIndex(second >= 0 ? second : pair_second_announcement_->count() - 1);
}

// Clears the race list too, and leaves no day selected (index -1). refilling_ blocks the race
// list's signals meanwhile, and the start panel is told whether there are no days at all.
void MainWindow::RefillDayList() {
  refilling_ = true;
  race_list_->clear();
  day_list_->clear();
  for (const std::string& entry : controller_.DayEntries()) day_list_->addItem(FromCp932(entry));
  day_list_->setCurrentIndex(-1);
  refilling_ = false;
  if (start_panel_) start_panel_->SetFolderEmpty(day_list_->count() == 0);
}

QStringList MainWindow::DayListEntries() const {
  QStringList entries;
  for (int i = 0; i < day_list_->count(); ++i) entries << day_list_->itemText(i);
  return entries;
}

bool MainWindow::LoadDay(const std::string& day_entry) {
  // The destructor of LoadEnd calls LoadEnded on every way out of LoadDayNow, so the gate never
  // stays in the loading state.
  if (reload_gate_.loading()) return false;  // a load never starts inside a load
  reload_gate_.LoadStarted();
  struct LoadEnd {
    DayReloadGate& gate;
    ~LoadEnd() { gate.LoadEnded(); }
  } load_end{reload_gate_};
  return LoadDayNow(day_entry);
}

bool MainWindow::LoadDayNow(const std::string& requested_entry) {
  const std::string day_entry = requested_entry;  // the controller's own entry may be passed
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The window is disabled while loading. Events are processed without user input, so that the
  // wait window paints but no click reaches the disabled window.
  setEnabled(false);
  PleaseWaitWindow wait(this);
  wait.show();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const DayLoadResult r = controller_.LoadDay(day_entry, &wait);
  wait.hide();
  setEnabled(true);
  QApplication::restoreOverrideCursor();

  // The race list is rebuilt even when the load fails, so that it always matches the controller's
  // race_list.
  refilling_ = true;
  race_list_->clear();
  for (const std::string& entry : controller_.race_list()) race_list_->addItem(FromCp932(entry));
  refilling_ = false;
  const int index = day_list_->findText(FromCp932(day_entry));
  if (index >= 0) day_list_->setCurrentIndex(index);
  // On failure the day list still points at the requested entry (when present) and the message is
  // shown.
  if (r.outcome != LoadOutcome::Loaded) {
    ShowMessage(FromCp932(r.message));
    return false;
  }
  if (!r.write_error.empty()) ShowMessage(QString::fromStdString(r.write_error));
  const int count = race_list_->count();
  // The controller's suggested index is clamped: with 12 races, 15 becomes 11 and -3 becomes 0.
  if (count > 0) SelectRace(std::clamp(r.selected_index, 0, count - 1));
  return true;
}

// The window is disabled again after each load, because LoadDayNow re-enables it at the end.
// Returns how many days loaded successfully.
int MainWindow::LoadEveryDay() {
  setEnabled(false);
  int loaded = 0;
  for (int i = 0; i < day_list_->count(); ++i) {
    day_list_->setCurrentIndex(i);
    loaded += LoadDay(ToCp932(day_list_->itemText(i))) ? 1 : 0;
    setEnabled(false);
  }
  setEnabled(true);
  return loaded;
}

// The controller settles the actual current race, and the list row is set from it under refilling_
// so no second selection follows. With the close-list option checked, the list panel is hidden.
void MainWindow::SelectRace(int position) {
  controller_.SelectRace(position);
  refilling_ = true;
  race_list_->setCurrentRow(controller_.current_race());
  refilling_ = false;
  if (close_list_action_->isChecked()) list_panel_->hide();
}

bool MainWindow::ShowTab(const QString& path) {
  // A caption may hold "/" itself ("馬連/枠連ｵｯｽﾞ比較1"): pieces are joined until a tab matches.
  QTabWidget* tabs = pages_;
  // Empty pieces are dropped, so "グラフ//x" reads as "グラフ/x".
  const QStringList pieces = path.split('/', Qt::SkipEmptyParts);
  int next = 0;
  while (next < pieces.size()) {
    if (!tabs) return false;
    int found = -1;
    int used = 0;
    // Tries the shortest join first and stops at the first length that matches. For example,
    // "オッズ表/馬連/枠連ｵｯｽﾞ比較1" matches "オッズ表" with one piece; at the next level "馬連" alone fails, and
    // the two-piece "馬連/枠連ｵｯｽﾞ比較1" matches.
    for (int n = 1; next + n <= pieces.size() && found < 0; ++n) {
      const QString caption = pieces.mid(next, n).join('/');
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove('&') == caption) {
          found = i;
          used = n;
        }
    }
    if (found < 0) return false;
    tabs->setCurrentIndex(found);
    next += used;
    if (next == pieces.size()) break;
    QWidget* page = tabs->widget(found);
    auto* inner = qobject_cast<QTabWidget*>(page);
    // The next level is the page itself when it is a tab widget, otherwise the first tab widget
    // found among its descendants. A null result makes the next round return false.
    tabs = inner ? inner : page->findChild<QTabWidget*>();
  }
  return true;
}

void MainWindow::Refresh() {
  binder_.Refresh(controller_.model(), controller_.Context());
  pages_->setVisible(controller_.model().pages_visible);
  start_panel_->setVisible(!controller_.model().pages_visible);
  odds_caption_->setText(controller_.day_loaded() ? FromCp932(controller_.OddsCaption()) : QString());
  // The caption turns red and bold while a chosen pair replaces the recorded snapshots.
  odds_caption_->setStyleSheet(controller_.pair() ? "color: #c00000; font-weight: bold;" : "");
  pair_show_->setEnabled(controller_.day_loaded());
  pair_recorded_->setEnabled(controller_.day_loaded() && controller_.pair().has_value());
  // Not forced: the announcement lists are rebuilt only when the selected race changed.
  RefillAnnouncementLists(false);
}

void MainWindow::Run(const QString& command) {
  if (const auto found = commands_.find(command); found != commands_.end()) {
    found->second();
    return;
  }
  NotYetAvailable(command);
}

void MainWindow::SetStatusLabel(const QString& text) { download_label_->setText(text); }

void MainWindow::OpenOddsArchive() {
  const std::string problem =
      OpenCaptureArchive(odds_archive_, controller_.startup().app_dir, clock_);
  if (problem.empty()) return;
  ErrorLog& log = controller_.startup().error_log;
  // A read-only archive is logged as a notice, any other problem as an error; either way the text
  // also goes to the status bar.
  if (odds_archive_.read_only())
    log.AddNotice(clock_, problem);
  else
    log.AddError(clock_, problem);
  statusBar()->showMessage(FromCp932(problem));
}

// The list's row, which is -1 when no race is selected.
int MainWindow::SelectedRace() const { return race_list_->currentRow(); }

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // JVInit is called only on the first show; later shows return here.
  if (link_initialised_) return;
  link_initialised_ = true;
  // The first show initialises JV-Link with the software identifier.
  const int rc = link_.JVInit(jv::kSoftwareId);
  if (rc == 0) return;
  QString message = Tr("JVInitエラーが発生しました。：") + QString::number(rc);
  // The reason appears only when jvlink_in_use_ has been given a last_error before the first show;
  // otherwise the message holds only the return code.
  const std::string reason = jvlink_in_use_.last_error ? jvlink_in_use_.last_error() : "";
  if (!reason.empty()) message += " (" + QString::fromStdString(reason) + ")";
  ShowMessage(message);
}

void MainWindow::ShowJvLinkSettings() {
  // Modal; the settings window itself writes the choice to the settings file.
  JvLinkConnectionWindow window(controller_.startup().settings, jvlink_in_use_, this);
  window.exec();
}

void MainWindow::NotYetAvailable(const QString& command) {
  ShowMessage(Tr("「%1」はこの版ではまだ使えません。").arg(command));
}

void MainWindow::ShowMessage(const QString& text) {
  QApplication::beep();
  // Beeps, then shows a modal box titled with the window's title.
  QMessageBox::information(this, windowTitle(), text);
}

void MainWindow::RestorePlacement() {
  const SettingsFile& settings = controller_.startup().settings;
  const int width = Read(settings, kLocateWidth);
  const int height = Read(settings, kLocateHeight);
  // The stored size is raised to at least 640×480, so a stored 300×200 opens at 640×480.
  resize(std::max(width, 640), std::max(height, 480));
  move(Read(settings, kLocateLeft), Read(settings, kLocateTop));  // as stored, even off screen
}

void MainWindow::SavePlacement() {
  SettingsFile& settings = controller_.startup().settings;
  // Stores the window's position and size under the keys RestorePlacement reads at the next start.
  Write(settings, kLocateTop, y());
  Write(settings, kLocateLeft, x());
  Write(settings, kLocateWidth, width());
  Write(settings, kLocateHeight, height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  SavePlacement();
  // The help window is closed together with the main window.
  if (help_) help_->close();
  event->accept();
}

void MainWindow::ShowHelp() {
  // The help window is created once, parented to this window, and reused afterwards.
  if (!help_) help_ = new HelpWindow(this);
  help_->ShowContents();
}

void MainWindow::ShowVersion() {
  VersionWindow window(this);
  window.exec();
}

void MainWindow::AddTableContextMenus() {
  // Only these two grids get the copy and CSV actions; a grid that is not found is skipped.
  for (const char* name : {"StringGrid2", "StringGrid3"}) {
    auto* table = findChild<GridView*>(name);
    if (!table) continue;
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(Tr("分析表をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"), table);
    connect(copy, &QAction::triggered, this, &MainWindow::CopyTableToClipboard);
    auto* csv = new QAction(Tr("分析表をＣＳＶﾌｧｲﾙに出力"), table);
    connect(csv, &QAction::triggered, this, &MainWindow::ExportTableCsv);
    table->addAction(copy);
    table->addAction(csv);
  }
}

void MainWindow::CopyTableToClipboard() {
  // Nothing happens without a selected race or without a StringGrid2 in the model. The text
  // combines the race heading, the race key and that grid, converted from CP932.
  if (controller_.current_race() < 0) return;
  const RaceContext context = controller_.Context();
  const Grid* grid = controller_.model().FindGrid("StringGrid2");
  if (!grid) return;
  const std::string text =
      GridCopyText(RaceHeading(context.race()), context.race().RaceKey.view(), *grid);
  QApplication::clipboard()->setText(FromCp932(text));
}

void MainWindow::ExportTableCsv() {
  // Writes the CSV file under the application folder from the current model and race; a failure is
  // shown as a message.
  if (controller_.current_race() < 0) return;
  const CsvExportResult result =
      WriteCsvFile(controller_.model(), controller_.Context(), controller_.startup().app_dir);
  if (!result.ok) ShowMessage(QString::fromStdString(result.error));
}

}  // namespace torvane::app
