/*
 * Builds the backtest window: a fixed-width conditions panel on the left, and on the right result
 * tabs, a chart and a sortable race list. Start and StartSweep turn the fields into
 * BacktestOptions through OptionsFromFields. An inconsistent condition is refused with a beep and
 * a message box; otherwise the options go to the BacktestJob. The job's progressed signal drives
 * the progress bar, and its finished signal reaches Finished, which shows either the sweep or the
 * plain result. ShowResult refills every table while filling_ is set, so the signal table's
 * handlers ignore those refills. The 検証 command reuses the window already parented to the main
 * window.
 */
#include "app/backtest_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/backtest_chart.h"
#include "app/date_fields.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "backtest/backtest_csv.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/atomic_file.h"
#include "shell/settings_keys.h"

namespace torvane::app {
namespace {

// A spin box whose lowest value means "no bound" (指定なし).
QSpinBox* BoundSpin(QWidget* parent, int max, int step, const char* suffix, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(0, max);
  spin->setSingleStep(step);
  // Qt shows the special text in place of the minimum value 0, so 0 reads as "no bound";
  // OptionsFromFields only copies values above 0 into the filter.
  spin->setSpecialValueText(Tr("指定なし"));
  spin->setSuffix(Tr(suffix));
  spin->setObjectName(QString::fromLatin1(name));
  return spin;
}

// "from 〜 to" in a row.
QHBoxLayout* RangeRow(QWidget* parent, QWidget* from, QWidget* to) {
  auto* row = new QHBoxLayout;
  row->addWidget(from);
  row->addWidget(new QLabel(Tr("〜"), parent));
  row->addWidget(to);
  return row;
}

// A button with a menu of checkable choices (CP932 values); the caption names what is chosen,
// or `all` when nothing is.
QToolButton* ChoiceButton(QWidget* parent, const QString& all,
                          const std::vector<std::string>& choices, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* menu = new QMenu(button);
  // Rebuilds the caption from the checked actions in menu order, joined with ・; with none checked
  // it falls back to `all`.
  auto caption = [button, menu, all] {
    QStringList chosen;
    for (QAction* action : menu->actions())
      if (action->isChecked()) chosen << action->text();
    button->setText(chosen.isEmpty() ? all : chosen.join(Tr("・")));
  };
  for (const std::string& choice : choices) {
    QAction* action = menu->addAction(FromCp932(choice));
    action->setCheckable(true);
    // The raw CP932 bytes are kept as the action's data, so Chosen returns exactly the value
    // passed in, not the decoded display text.
    action->setData(QByteArray::fromStdString(choice));
    // The button is the context object, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::toggled, button, caption);
  }
  button->setMenu(menu);
  // Called once so the caption shows `all` before any action is toggled.
  caption();
  return button;
}

// The CP932 values checked in a choice button's menu.
std::vector<std::string> Chosen(const QToolButton* button) {
  std::vector<std::string> out;
  for (const QAction* action : button->menu()->actions())
    if (action->isChecked()) out.push_back(action->data().toByteArray().toStdString());
  return out;
}

// Formats a yyyymmdd number as a slash-separated date with a four-digit year and two-digit month
// and day.
QString DayText(int yyyymmdd) {
  return DateOfNumber(yyyymmdd).toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

BacktestWindow::BacktestWindow(WindowServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
  setWindowTitle(Tr("検証"));
  setObjectName(QStringLiteral("BacktestWindow"));
  auto* layout = new QHBoxLayout(this);
  // The conditions panel has a fixed width; the results panel gets stretch 1 and takes all the
  // remaining width.
  layout->addWidget(BuildConditions());
  layout->addWidget(BuildResults(), 1);
  resize(1280, 820);

  connect(&job_, &BacktestJob::progressed, this, [this](int done, int total) {
    // A run over no days can report total 0; clamping to 1 keeps the bar's range non-empty.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(done);
  });
  connect(&job_, &BacktestJob::finished, this, &BacktestWindow::Finished);
  // Runs once on the job's empty result, so the tables are set up and the summary shows the
  // introductory text before any run.
  ShowResult();
}

QWidget* BacktestWindow::BuildConditions() {
  auto* panel = new QWidget(this);
  panel->setFixedWidth(300);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // Every condition group sits in this one container, so SetRunning can disable all of them at
  // once while the buttons and progress bar stay separate.
  conditions_ = new QWidget(panel);
  auto* conditions = new QVBoxLayout(conditions_);
  conditions->setContentsMargins(0, 0, 0, 0);

  auto* races = new QGroupBox(Tr("対象レース"), conditions_);
  auto* form = new QFormLayout(races);
  from_ = NewDateField(races, QDate(2000, 1, 1), "FromDate");
  // Both date fields get a placeholder date that FollowStoredDays replaces at once, because
  // stored_first_ and stored_last_ are still null on this first call.
  to_ = NewDateField(races, QDate(2000, 1, 1), "ToDate");
  FollowStoredDays();
  form->addRow(Tr("期間"), RangeRow(races, from_, to_));

  venues_ = ChoiceButton(races, Tr("全競馬場"), JraVenueNames(), "Venues");
  form->addRow(Tr("競馬場"), venues_);

  auto* surfaces = new QHBoxLayout;
  // Only the first kSurfaceCount - 1 surfaces get a checkbox; OptionsFromFields clears the surface
  // list when all of them are checked, so the remaining surface is then included too.
  for (int s = 0; s < kSurfaceCount - 1; ++s) {
    surfaces_[static_cast<size_t>(s)] =
        new QCheckBox(FromCp932(SurfaceName(static_cast<Surface>(s))), races);
    surfaces_[static_cast<size_t>(s)]->setChecked(true);
    surfaces->addWidget(surfaces_[static_cast<size_t>(s)]);
  }
  form->addRow(Tr("馬場"), surfaces);

  min_distance_ = BoundSpin(races, 4000, 100, "m", "MinDistance");
  max_distance_ = BoundSpin(races, 4000, 100, "m", "MaxDistance");
  form->addRow(Tr("距離"), RangeRow(races, min_distance_, max_distance_));

  classes_ = ChoiceButton(races, Tr("全クラス"), JraRaceClasses(), "Classes");
  form->addRow(Tr("クラス"), classes_);

  min_runners_ = BoundSpin(races, 28, 1, "頭", "MinRunners");
  max_runners_ = BoundSpin(races, 28, 1, "頭", "MaxRunners");
  form->addRow(Tr("頭数"), RangeRow(races, min_runners_, max_runners_));
  conditions->addWidget(races);

  auto* bets = new QGroupBox(Tr("買う券種"), conditions_);
  auto* bet_row = new QHBoxLayout(bets);
  for (int b = 0; b < kBetTypeCount; ++b) {
    bets_[static_cast<size_t>(b)] =
        new QCheckBox(FromCp932(BetTypeName(static_cast<BetType>(b))), bets);
    bets_[static_cast<size_t>(b)]->setChecked(true);
    bet_row->addWidget(bets_[static_cast<size_t>(b)]);
  }
  conditions->addWidget(bets);

  auto* odds = new QGroupBox(Tr("ｵｯｽﾞ"), conditions_);
  auto* odds_grid = new QGridLayout(odds);
  use_pair_ = new QCheckBox(Tr("ｵｯｽﾞ履歴の時刻で検証する"), odds);
  use_pair_->setObjectName(QStringLiteral("UsePair"));
  use_pair_->setToolTip(Tr("チェックしないときは、記録した1回目・2回目のｽﾅｯﾌﾟｼｮｯﾄで検証します"));
  const int first = Read(services_.controller.startup().settings, kTimeFirst);
  // The setting is read as an hhmm integer and split by /100 and %100; for example, 930 becomes
  // 9:30.
  pair_first_ = new QTimeEdit(QTime(first / 100, first % 100), odds);
  pair_first_->setDisplayFormat(QStringLiteral("HH:mm"));
  pair_minutes_ = new QSpinBox(odds);
  pair_minutes_->setRange(0, kMaxPairMinutesBeforePost);
  pair_minutes_->setValue(Read(services_.controller.startup().settings, kTimeSecond));
  pair_minutes_->setPrefix(Tr("発走"));
  pair_minutes_->setSuffix(Tr("分前"));
  odds_grid->addWidget(use_pair_, 0, 0, 1, 2);
  odds_grid->addWidget(new QLabel(Tr("1回目"), odds), 1, 0);
  odds_grid->addWidget(pair_first_, 1, 1);
  odds_grid->addWidget(new QLabel(Tr("2回目"), odds), 2, 0);
  odds_grid->addWidget(pair_minutes_, 2, 1);
  // Both pair fields are enabled only while the checkbox is checked; the direct call below makes
  // their initial state match the checkbox.
  auto pair_fields = [this] {
    pair_first_->setEnabled(use_pair_->isChecked());
    pair_minutes_->setEnabled(use_pair_->isChecked());
  };
  connect(use_pair_, &QCheckBox::toggled, this, pair_fields);
  pair_fields();
  // StartSweep parses this default list; each comma-separated entry becomes one replay at that
  // many minutes before post.
  sweep_minutes_ = new QLineEdit(QStringLiteral("30,20,10,5,2"), odds);
  sweep_minutes_->setObjectName(QStringLiteral("SweepMinutes"));
  sweep_minutes_->setToolTip(Tr("2回目を発走の何分前にするか、カンマ区切りで並べます"));
  sweep_start_ = new QPushButton(Tr("ﾀｲﾐﾝｸﾞ比較"), odds);
  sweep_start_->setObjectName(QStringLiteral("SweepButton"));
  sweep_start_->setToolTip(
      Tr("ｵｯｽﾞ履歴から、2回目を発走の各分数前にして検証し、ｼｸﾞﾅﾙごとの回収率を並べます（1回目は"
         "上の時刻、ｵｯｽﾞ履歴の時刻で検証しないときは設定の時刻）"));
  connect(sweep_start_, &QPushButton::clicked, this, [this] { StartSweep(); });
  odds_grid->addWidget(new QLabel(Tr("比較"), odds), 3, 0);
  odds_grid->addWidget(sweep_minutes_, 3, 1);
  odds_grid->addWidget(sweep_start_, 4, 1);
  conditions->addWidget(odds);
  layout->addWidget(conditions_);

  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(Tr("検証開始"), panel);
  cancel_ = new QPushButton(Tr("中止"), panel);
  csv_ = new QToolButton(panel);
  csv_->setText(Tr("CSV出力"));
  csv_->setPopupMode(QToolButton::InstantPopup);
  auto* csv_menu = new QMenu(csv_);
  // The order of these entries sets the menu order only; ChooseCsv separately indexes its default
  // file names by the Table value.
  const std::pair<const char*, Table> csv_items[] = {{"ｼｸﾞﾅﾙ別...", Table::Signals},
                                                     {"月別...", Table::ByMonth},
                                                     {"競馬場別...", Table::ByVenue},
                                                     {"馬場別...", Table::BySurface},
                                                     {"ﾚｰｽ別（買い目と払戻）...", Table::Races},
                                                     {"ﾀｲﾐﾝｸﾞ比較...", Table::Sweep}};
  for (const auto& [caption, table] : csv_items)
    csv_menu->addAction(Tr(caption), this, [this, table = table] { ChooseCsv(table); });
  csv_->setMenu(csv_menu);
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(cancel_, &QPushButton::clicked, this, &BacktestWindow::Cancel);
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  buttons->addWidget(csv_);
  layout->addLayout(buttons);

  progress_ = new QProgressBar(panel);
  // %v and %m are the bar's current value and maximum, here days done and days in total.
  progress_->setFormat(Tr("%v / %m 日"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  layout->addWidget(progress_);
  messages_ = new QPlainTextEdit(panel);
  messages_->setReadOnly(true);
  messages_->setPlaceholderText(Tr("読み込めなかった日と除外したレースをここに表示します"));
  layout->addWidget(messages_, 1);
  // With the job holding no races and no sweep minutes, this also leaves CSV output disabled.
  SetRunning(false);
  return panel;
}

QWidget* BacktestWindow::BuildResults() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  summary_ = new QLabel(panel);
  summary_->setWordWrap(true);
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary_);

  auto* vertical = new QSplitter(Qt::Vertical, panel);
  auto* tabs = new QTabWidget(vertical);
  signal_table_ = new QTableWidget(tabs);
  signal_table_->setObjectName(QStringLiteral("SignalTable"));
  // SetUpSignalTable prepares the columns; rows appear only when ShowResult fills the table.
  SetUpSignalTable(*signal_table_);
  signal_table_->setToolTip(
      Tr("チェックしたｼｸﾞﾅﾙをグラフに表示します。行を選ぶと、そのｼｸﾞﾅﾙの"
         "レース一覧を下に表示します"));
  tabs->addTab(signal_table_, Tr("ｼｸﾞﾅﾙ別"));
  const char* group_captions[] = {"月別", "競馬場別", "馬場別"};
  // Tables are created in month, venue, surface order, which ShowResult relies on when filling
  // indices 0, 1 and 2.
  for (size_t g = 0; g < group_tables_.size(); ++g) {
    group_tables_[g] = new QTableWidget(tabs);
    SetUpGroupTable(*group_tables_[g]);
    tabs->addTab(group_tables_[g], Tr(group_captions[g]));
  }
  sweep_table_ = new QTableWidget(tabs);
  sweep_table_->setObjectName(QStringLiteral("SweepTable"));
  // Filled from a default BacktestSweep, so the tab starts in the same form an empty sweep would
  // leave it in.
  FillSweepTable(*sweep_table_, BacktestSweep{});
  tabs->addTab(sweep_table_, Tr("ﾀｲﾐﾝｸﾞ比較"));
  tabs_ = tabs;
  // Only column 0 carries the chart checkboxes. Edits made while ShowResult fills the table are
  // ignored, and charted_ is rebuilt only from real user toggles.
  connect(signal_table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != 0) return;
    charted_ = CheckedSignals(*signal_table_);
    Redraw();
  });
  // The slot takes only the new current row; -1 means no current cell, and the signal id is read
  // from the row's first item.
  connect(signal_table_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (filling_ || row < 0) return;
    if (const QTableWidgetItem* item = signal_table_->item(row, 0))
      ShowRacesOf(static_cast<SignalId>(item->data(kSignalRole).toInt()));
  });

  auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
  chart_ = new QChartView(horizontal);
  chart_->setRenderHint(QPainter::Antialiasing);
  chart_->setMinimumSize(360, 240);
  auto* list_panel = new QWidget(horizontal);
  auto* list_layout = new QVBoxLayout(list_panel);
  list_layout->setContentsMargins(0, 0, 0, 0);
  races_caption_ = new QLabel(list_panel);
  list_layout->addWidget(races_caption_);
  // The proxy sorts by kSortRole rather than the displayed text, so columns sort by their
  // underlying values.
  sorted_races_.setSourceModel(&races_);
  sorted_races_.setSortRole(kSortRole);
  race_list_ = new QTableView(list_panel);
  race_list_->setObjectName(QStringLiteral("RaceList"));
  race_list_->setModel(&sorted_races_);
  race_list_->setSortingEnabled(true);
  race_list_->sortByColumn(RaceListModel::Date, Qt::AscendingOrder);
  race_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  race_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  race_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  race_list_->verticalHeader()->setVisible(false);
  // The row height is the font height plus 6 pixels of padding.
  race_list_->verticalHeader()->setDefaultSectionSize(race_list_->fontMetrics().height() + 6);
  race_list_->horizontalHeader()->setStretchLastSection(true);
  race_list_->setToolTip(Tr("ダブルクリックで、そのレースをメイン画面に表示します"));
  // The index is in the proxy's sorted order; OpenRace maps it back to the source model.
  connect(race_list_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenRace(index.row()); });
  list_layout->addWidget(race_list_, 1);
  horizontal->addWidget(chart_);
  horizontal->addWidget(list_panel);
  horizontal->setStretchFactor(0, 1);
  horizontal->setStretchFactor(1, 1);
  vertical->addWidget(tabs);
  vertical->addWidget(horizontal);
  vertical->setStretchFactor(0, 2);
  vertical->setStretchFactor(1, 3);
  layout->addWidget(vertical, 1);
  return panel;
}

std::optional<BacktestOptions> BacktestWindow::OptionsFromFields(QString& problem) const {
  BacktestOptions options;
  BacktestFilter& f = options.filter;
  f.from_date = DateNumber(from_->date());
  f.to_date = DateNumber(to_->date());
  // Equal dates pass, so a single-day period is allowed; dates are compared as yyyymmdd numbers.
  if (f.from_date > f.to_date) {
    problem = Tr("開始日は終了日以前の日付にしてください。");
    return std::nullopt;
  }
  f.venues = Chosen(venues_);
  f.classes = Chosen(classes_);
  // The count of checked surfaces tells "none" (refused) apart from "all" (no surface filter at
  // all).
  int surfaces_checked = 0;
  for (int s = 0; s < kSurfaceCount - 1; ++s)
    if (surfaces_[static_cast<size_t>(s)]->isChecked()) {
      f.surfaces.push_back(static_cast<Surface>(s));
      ++surfaces_checked;
    }
  if (surfaces_checked == 0) {
    problem = Tr("馬場を1つ以上選んでください。");
    return std::nullopt;
  }
  if (surfaces_checked == kSurfaceCount - 1) f.surfaces.clear();  // その他 too
  // A spin box at 0 leaves the filter field at its default, so only bounds the user actually set
  // are written.
  if (min_distance_->value() > 0) f.min_distance = min_distance_->value();
  if (max_distance_->value() > 0) f.max_distance = max_distance_->value();
  // The check runs after both bounds are copied; for example, 2000 m to 1600 m is refused.
  if (f.min_distance > f.max_distance) {
    problem = Tr("距離の下限が上限より長くなっています。");
    return std::nullopt;
  }
  if (min_runners_->value() > 0) f.min_runners = min_runners_->value();
  if (max_runners_->value() > 0) f.max_runners = max_runners_->value();
  if (f.min_runners > f.max_runners) {
    problem = Tr("頭数の下限が上限より多くなっています。");
    return std::nullopt;
  }
  bool any_bet = false;
  for (int b = 0; b < kBetTypeCount; ++b) {
    options.bets[static_cast<size_t>(b)] = bets_[static_cast<size_t>(b)]->isChecked();
    any_bet = any_bet || options.bets[static_cast<size_t>(b)];
  }
  if (!any_bet) {
    problem = Tr("券種を1つ以上選んでください。");
    return std::nullopt;
  }
  if (use_pair_->isChecked()) {
    const QTime t = pair_first_->time();
    // The first time is packed as hhmm, so 9:45 becomes 945; the minute count comes straight from
    // the spin box.
    options.pair = OddsPair{t.hour() * 100 + t.minute(), pair_minutes_->value(), std::nullopt};
  }
  RaceDayController& controller = services_.controller;
  // The load and pipeline settings are the controller's current ones, taken when the run starts.
  options.load = controller.DayLoadSettings();
  options.pipeline = controller.PipelineSettingsInUse();
  options.app_dir = controller.startup().app_dir;
  options.keep_tickets = true;  // the race list shows them
  return options;
}

void BacktestWindow::FollowStoredDays() {
  int oldest = 0, newest = 0;
  // Only entries whose date parses to a positive number count; 0 serves as "none yet" for both the
  // oldest and the newest.
  for (const std::string& entry : services_.controller.DayEntries())
    if (const int date = DateOfDayEntry(entry); date > 0) {
      oldest = oldest == 0 ? date : std::min(oldest, date);
      newest = std::max(newest, date);
    }
  const JapanTime now = services_.clock.Now();
  // With no stored days, both bounds fall back to today's date from the service clock.
  const QDate first = oldest ? DateOfNumber(oldest) : QDate(now.year, now.month, now.day);
  const QDate last = newest ? DateOfNumber(newest) : QDate(now.year, now.month, now.day);
  // A bound the user moved stays where it is.
  if (stored_first_.isNull() || from_->date() == stored_first_) from_->setDate(first);
  if (stored_last_.isNull() || to_->date() == stored_last_) to_->setDate(last);
  stored_first_ = first;
  stored_last_ = last;
}

bool BacktestWindow::Start() {
  if (job_.running()) return false;
  QString problem;
  std::optional<BacktestOptions> options = OptionsFromFields(problem);
  if (!options) {
    Refuse(problem);
    return false;
  }
  // The pair is copied before the options are moved into the job, so it can be remembered below.
  const std::optional<OddsPair> pair = options->pair;
  StartupState& startup = services_.controller.startup();
  // If the job refuses to start, the method returns without changing the progress bar, messages or
  // ran_pair_.
  if (!job_.Start(DataDir(startup.app_dir), std::move(*options), startup.signal_horses,
                  services_.clock.Now()))
    return false;
  // Set only after a successful start, so the summary and OpenRace describe the options of the run
  // whose result is shown.
  ran_pair_ = pair;
  progress_->setRange(0, 1);
  progress_->setValue(0);
  messages_->setPlainText(Tr("検証中..."));
  SetRunning(true);
  return true;
}

bool BacktestWindow::StartSweep() {
  if (job_.running()) return false;
  QString problem;
  std::optional<BacktestOptions> options = OptionsFromFields(problem);
  std::vector<int> minutes;
  // Minutes are parsed only when the options are valid; either failure leaves a non-empty problem
  // for the check below.
  if (options) {
    for (const QString& part : sweep_minutes_->text().split(QChar(','))) {
      const std::optional<int> m = PairMinutesBeforePost(part.trimmed().toStdString());
      if (!m) {
        problem = Tr("比較する分数「%1」が正しくありません（発走の0〜%2分前、カンマ区切り）。")
                      .arg(part.trimmed())
                      .arg(kMaxPairMinutesBeforePost);
        // Parsing stops at the first bad entry, so the message names only that one.
        break;
      }
      minutes.push_back(*m);
    }
  }
  if (!problem.isEmpty()) {
    Refuse(problem);
    return false;
  }
  // The first snapshot time is the pair's own when one is set; otherwise it is the load settings'
  // first time, and ShowSweep reports it.
  const int first = options->pair ? options->pair->first_hhmm : options->load.times.first_hhmm;
  StartupState& startup = services_.controller.startup();
  if (!job_.StartSweep(DataDir(startup.app_dir), std::move(*options), minutes,
                       startup.signal_horses, services_.clock.Now()))
    return false;
  // Stored only once the sweep has started, so ShowSweep describes that sweep.
  sweep_first_hhmm_ = first;
  progress_->setRange(0, 1);
  progress_->setValue(0);
  messages_->setPlainText(Tr("ﾀｲﾐﾝｸﾞ比較中..."));
  SetRunning(true);
  return true;
}

void BacktestWindow::Cancel() { job_.Cancel(); }

void BacktestWindow::closeEvent(QCloseEvent* event) {
  // Closing the window cancels any run still going.
  job_.Cancel();
  QWidget::closeEvent(event);
}

void BacktestWindow::SetRunning(bool running) {
  conditions_->setEnabled(!running);
  start_->setEnabled(!running);
  cancel_->setEnabled(running);
  // CSV output becomes available once the job holds result races or sweep minutes, and never while
  // a run is going.
  csv_->setEnabled(!running && (!job_.result().races.empty() || !job_.sweep().minutes.empty()));
}

void BacktestWindow::Finished() {
  SetRunning(false);
  // A sweep leaves the plain result untouched, so only the sweep tab and messages change.
  if (job_.last_was_sweep()) {
    ShowSweep();
    return;
  }
  const BacktestResult& r = job_.result();
  if (!r.error.empty()) {
    messages_->setPlainText(FromCp932(r.error));
    // ShowResult still refreshes the tables; it leaves the messages alone when there is an error,
    // so the error text set above stays.
    ShowResult();
    Refuse(FromCp932(r.error));
    return;
  }
  ShowResult();
}

void BacktestWindow::ShowResult() {
  const BacktestResult& r = job_.result();
  QStringList lines;
  // The progress bar's value is reported as the number of days reached before the cancel.
  if (r.cancelled)
    lines << Tr("中止しました（%1日のうち%2日目までの集計です）。")
                 .arg(r.days_considered)
                 .arg(progress_->value());
  const BacktestSkips& s = r.skipped;
  if (s.races_without_payoffs + s.races_without_second > 0)
    lines << Tr("除外したレース: 払戻なし %1、2回目ｵｯｽﾞなし %2（払戻なしの日 %3、2回目ｵｯｽﾞなしの日 "
                "%4）")
                 .arg(s.races_without_payoffs)
                 .arg(s.races_without_second)
                 .arg(s.days_without_payoffs)
                 .arg(s.days_without_second);
  if (!r.failed_days.empty()) {
    lines << Tr("読み込めなかった日: %1").arg(r.failed_days.size());
    for (const FailedDay& failed : r.failed_days)
      lines << FromCp932(failed.entry) + Tr("：") + FromCp932(failed.message);
  }
  // With an error, messages_ already holds the error text from Finished, and it is not overwritten
  // here.
  if (r.error.empty()) messages_->setPlainText(lines.join(QChar('\n')));

  if (r.races.empty()) {
    // No days considered and no cancel marks the state before any run, so the introductory text is
    // shown instead of "no matching races".
    summary_->setText(r.days_considered == 0 && !r.cancelled
                          ? Tr("条件を選んで「検証開始」を押すと、保存済みの開催日で各ｼｸﾞﾅﾙ・"
                               "買い目に従った場合の投資と払戻を集計します（1点100円）。")
                          : Tr("条件に合うレースがありません。"));
  } else {
    QStringList market;
    for (const MarketFigure& m : r.market)
      market << FromCp932(BetTypeName(m.bet)) + QChar(' ') + Percent(m.return_rate);
    // The period comes from the first and last race in the result's order. The pair's time is
    // zero-padded as hh:mm, so 905 shows as 09:05.
    summary_->setText(
        Tr("%1〜%2　%3日 %4ﾚｰｽ　ｵｯｽﾞ: %5　市場の回収率（控除後）: %6")
            .arg(DayText(r.races.front().date), DayText(r.races.back().date))
            .arg(r.days.size())
            .arg(GroupedNumber(static_cast<long long>(r.races.size())))
            .arg(ran_pair_ ? Tr("1回目 %1 / 2回目 発走%2分前（履歴より）")
                                 .arg(QStringLiteral("%1:%2")
                                          .arg(ran_pair_->first_hhmm / 100, 2, 10, QChar('0'))
                                          .arg(ran_pair_->first_hhmm % 100, 2, 10, QChar('0')))
                                 .arg(ran_pair_->second_minutes)
                           : Tr("記録したｽﾅｯﾌﾟｼｮｯﾄ"))
            .arg(market.join(Tr("、"))));
  }

  // The flag makes the signal table's handlers ignore the item and cell changes made while the
  // tables are filled.
  filling_ = true;
  FillSignalTable(*signal_table_, r, charted_);
  FillGroupTable(*group_tables_[0], r.by_month);
  FillGroupTable(*group_tables_[1], r.by_venue);
  FillGroupTable(*group_tables_[2], r.by_surface);
  filling_ = false;
  // The race list of the signal shown before, else of the first row.
  int row = 0;
  for (int i = 0; i < signal_table_->rowCount(); ++i)
    if (signal_table_->item(i, 0)->data(kSignalRole).toInt() == static_cast<int>(races_.signal()))
      row = i;
  signal_table_->setCurrentCell(row, 0);
  // Called directly because setCurrentCell emits no change when the current row stays the same,
  // and the list must still show the new result's races.
  ShowRacesOf(static_cast<SignalId>(signal_table_->item(row, 0)->data(kSignalRole).toInt()));
  Redraw();
}

void BacktestWindow::ShowSweep() {
  const BacktestSweep& sweep = job_.sweep();
  // On a sweep error only the messages change; the previous sweep table stays.
  if (!sweep.error.empty()) {
    messages_->setPlainText(FromCp932(sweep.error));
    Refuse(FromCp932(sweep.error));
    return;
  }
  QStringList minutes, lines;
  for (int m : sweep.minutes) minutes << QString::number(m);
  lines << Tr("ﾀｲﾐﾝｸﾞ比較: 1回目 %1:%2、2回目 発走%3分前（ｵｯｽﾞ履歴より）")
               .arg(sweep_first_hhmm_ / 100, 2, 10, QChar('0'))
               .arg(sweep_first_hhmm_ % 100, 2, 10, QChar('0'))
               .arg(minutes.join(Tr("・")));
  if (sweep.cancelled) lines << Tr("中止しました（比較できた分数までの表です）。");
  // Bounded by both sizes, so a shorter skipped list cannot be overrun.
  for (size_t i = 0; i < sweep.minutes.size() && i < sweep.skipped.size(); ++i)
    if (const BacktestSkips& k = sweep.skipped[i]; k.races_without_second > 0)
      lines << Tr("%1分前: 2回目ｵｯｽﾞなし %2ﾚｰｽ").arg(sweep.minutes[i]).arg(k.races_without_second);
  if (!sweep.failed_days.empty()) {
    lines << Tr("読み込めなかった日: %1").arg(sweep.failed_days.size());
    for (const FailedDay& failed : sweep.failed_days)
      lines << FromCp932(failed.entry) + Tr("：") + FromCp932(failed.message);
  }
  messages_->setPlainText(lines.join(QChar('\n')));
  FillSweepTable(*sweep_table_, sweep);
  // Switches to the sweep tab so the new comparison is visible at once.
  tabs_->setCurrentWidget(sweep_table_);
}

void BacktestWindow::Redraw() {
  QChart* old = chart_->chart();
  chart_->setChart(CumulativeReturnChart(job_.result(), charted_));
  // setChart releases ownership of the previous chart, so it is deleted here after the new one is
  // installed.
  delete old;
}

void BacktestWindow::ShowRacesOf(SignalId signal) {
  // The model reads races from the job's result for the given signal; the caption shows the
  // resulting row count.
  races_.Show(&job_.result(), signal);
  races_caption_->setText(
      Tr("%1 のレース（%2）").arg(FromCp932(SignalName(signal))).arg(races_.rowCount()));
  race_list_->resizeColumnsToContents();
}

void BacktestWindow::OpenRace(int row) {
  // The row is in the proxy's sorted order; out-of-range rows are ignored.
  if (row < 0 || row >= sorted_races_.rowCount()) return;
  // Proxy row to model row, then RaceOf turns the model row into an index into r.races.
  const int source = sorted_races_.mapToSource(sorted_races_.index(row, 0)).row();
  const BacktestResult& r = job_.result();
  const BacktestRace& race = r.races[races_.RaceOf(source)];
  MainWindow& window = services_.window;
  // If the day cannot be loaded, nothing else changes in the main window.
  if (!window.LoadDay(r.days[race.day])) return;
  window.SelectRace(race.slot);
  // The odds the run used: a reload of the shown day keeps the pair the main window had.
  const std::optional<OddsPair>& shown = services_.controller.pair();
  // Two absent pairs count as equal; otherwise all three pair fields must match.
  const bool same = shown.has_value() == ran_pair_.has_value() &&
                    (!shown || (shown->first_hhmm == ran_pair_->first_hhmm &&
                                shown->second_minutes == ran_pair_->second_minutes &&
                                shown->second_hhmm == ran_pair_->second_hhmm));
  if (!same) window.ShowOddsPair(ran_pair_);
  window.raise();
  window.activateWindow();
}

bool BacktestWindow::ExportCsv(Table table, const std::filesystem::path& path,
                               QString& error) const {
  // Every table except Sweep is written from the last plain result; Sweep is written from the last
  // sweep.
  const BacktestResult& r = job_.result();
  std::string bytes;
  switch (table) {
    case Table::Signals:
      bytes = BacktestSignalsCsv(r);
      break;
    case Table::ByMonth:
      bytes = BacktestGroupsCsv(r.by_month);
      break;
    case Table::ByVenue:
      bytes = BacktestGroupsCsv(r.by_venue);
      break;
    case Table::BySurface:
      bytes = BacktestGroupsCsv(r.by_surface);
      break;
    case Table::Sweep:
      bytes = BacktestSweepCsv(job_.sweep());
      break;
    case Table::Races:
      bytes = BacktestRacesCsv(r);
      break;
  }
  std::string message;
  // The table is written with WriteFileAtomic; on failure its message is passed back through
  // error.
  if (WriteFileAtomic(path, bytes, &message)) return true;
  error = QString::fromStdString(message);
  return false;
}

void BacktestWindow::ChooseCsv(Table table) {
  // Indexed by the Table value, so this order must follow the enum: Signals, ByMonth, ByVenue,
  // BySurface, Races, Sweep.
  static const char* const kNames[] = {"検証_ｼｸﾞﾅﾙ別.csv", "検証_月別.csv",  "検証_競馬場別.csv",
                                       "検証_馬場別.csv",  "検証_ﾚｰｽ別.csv", "検証_ﾀｲﾐﾝｸﾞ比較.csv"};
  // The suggested file lies in the application directory, converted from its UTF-8 path.
  const QString start =
      QDir(QString::fromStdString(Utf8Path(services_.controller.startup().app_dir)))
          .filePath(Tr(kNames[static_cast<int>(table)]));
  const QString chosen =
      QFileDialog::getSaveFileName(this, Tr("CSV出力"), start, Tr("CSVﾌｧｲﾙ (*.csv)"));
  // An empty name means the dialog was cancelled, and nothing is written.
  if (chosen.isEmpty()) return;
  QString error;
  if (!ExportCsv(table, PathFromUtf8(chosen.toStdString()), error)) Refuse(error);
}

void BacktestWindow::Refuse(const QString& text) {
  // Every refused condition and failure goes through here: a beep, then a modal warning titled
  // with the window's title.
  QApplication::beep();
  QMessageBox::warning(this, windowTitle(), text);
}

// ---- the command -----------------------------------------------------------------------------

void RegisterBacktestCommands(CommandTable& commands, WindowServices& services) {
  commands[Tr("検証")] = [&services] {
    // The lookup by object name finds a window created earlier as a child of the main window.
    auto* window = services.window.findChild<BacktestWindow*>(QStringLiteral("BacktestWindow"));
    if (!window)
      window = new BacktestWindow(services, &services.window);
    else if (!window->running())
      window->FollowStoredDays();
    window->show();
    window->raise();
    window->activateWindow();
  };
}

}  // namespace torvane::app
