// The sub-pages of the odds tab, one builder each; every cell is bound to the model's odds
// families and lists, and the trio page's horse buttons are wired to the controller.
#pragma once

#include <QWidget>

#include "app/pages/pages.h"

namespace torvane::app::odds_tables {

QWidget* BuildWinPlacePage(PageContext& page);    // "単複枠オッズ": 馬番順, 人気順
QWidget* BuildQuinellaPage(PageContext& page);    // "馬連オッズ": 馬連順, 人気順
QWidget* BuildWidePage(PageContext& page);        // "ワイドオッズ": 馬連順, 人気順
QWidget* BuildExactaPage(PageContext& page);      // "馬単オッズ"
QWidget* BuildTrioPage(PageContext& page);        // "三連複オッズ"
QWidget* BuildComparisonPage(PageContext& page);  // "馬連/枠連ｵｯｽﾞ比較1"

}  // namespace torvane::app::odds_tables
