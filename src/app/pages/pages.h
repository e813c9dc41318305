// The analysis pages of the main window's tab tree, one builder per top-level tab. A builder makes
// the page's widgets, binds every one that shows the race model to the binder (so the main window
// refreshes them after every race selection and button command) and wires its buttons to the
// controller's commands. The context lives as long as the window, so buttons may keep a reference
// to it.
#pragma once

#include <QWidget>
#include <functional>

#include "app/model_binder.h"
#include "app/race_day_controller.h"

namespace torvane::app {

struct PageContext {
  RaceDayController& controller;
  ModelBinder& binder;
  // Runs a window command of the main window by name ("買い目ﾌｧｲﾙ", …).
  std::function<void(const QString&)> run_command;
};

QWidget* BuildBetsPage(PageContext& page);          // "買い目"
QWidget* BuildCardPage(PageContext& page);          // "出馬表"
QWidget* BuildWinPlaceStudyPage(PageContext& page);  // "単複検討表"
QWidget* BuildPopularityPage(PageContext& page);    // "人気分析"
QWidget* BuildGraphsPage(PageContext& page);        // "グラフ"
QWidget* BuildVoteSharePage(PageContext& page);     // "得票率"
QWidget* BuildTrioSimulationPage(PageContext& page);  // "三連複sim"
QWidget* BuildOddsTablesPage(PageContext& page);    // "オッズ表"
QWidget* BuildResultsPage(PageContext& page);       // "成績結果"
// "人気分析" › "人気変動": part of the popularity page.
QWidget* BuildPopularityChangePage(PageContext& page);

}  // namespace torvane::app
