// The "オッズ推移" page: how the selected race's odds moved through the day, from the odds archive
// (analysis/odds_movement.h). Charts of the win odds and win vote share of every horse and of the
// quinella odds of the ten most popular pairs, each with the two snapshot times as vertical
// lines, and the tables of the biggest moves (first to second snapshot, the last ten minutes
// before post), sortable by any column. The charts span every announcement, the race's date
// (the default) or the last minutes before post, as the user chooses. A race without
// announcements shows a text instead.
//
// The page reads the selected race's series again on every refresh of the window (a race
// selection, the reload after an odds fetch) while it is on screen, and when it is shown after
// refreshes it missed; it redraws only when what it read differs from what it shows.
#pragma once

#include <QWidget>

#include "app/pages/pages.h"
#include "archive/odds_archive.h"

namespace torvane::app {

// Object names of the page's parts (tests find them by these).
inline constexpr const char* kOddsChartWin = "OddsChartWin";
inline constexpr const char* kOddsChartShare = "OddsChartShare";
inline constexpr const char* kOddsChartQuinella = "OddsChartQuinella";
inline constexpr const char* kOddsMovesSnapshot = "OddsMovesSnapshot";
inline constexpr const char* kOddsMovesLate = "OddsMovesLate";
inline constexpr const char* kOddsChartEmpty = "OddsChartEmpty";

// The page, reading `archive` (it must outlive the page; the window's archive, used on the
// window's thread).
QWidget* BuildOddsChartPage(PageContext& page, const OddsArchive& archive);

}  // namespace torvane::app
