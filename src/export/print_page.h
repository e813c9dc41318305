// The printed analysis page of the selected race ("Torvane分析データ", A4 portrait): race heading
// and number badge, the analysis table, the basic bets, the 20 most popular quinella
// combinations, the signal lines and the top-20 frequency graph in win-popularity order.
//
// The page copies what the main window shows: the cell texts of the analysis table
// (StringGrid10), the basic-bet tables (StringGrid11 本命, StringGrid13 中穴, StringGrid12 穴), the
// long-shot signal table (StringGrid14) and the quinella combination table (StringGrid7), the
// signal labels (StaticText8, StaticText12-16, jikuLabel, Label1656, Label1658) and a few values of
// the race's day data. It computes nothing new. Composing needs no printer: the result is a
// drawing list (export/print_drawing.h) that the window replays on the preview, printer or PDF.
#pragma once

#include <string_view>

#include "analysis/race_context.h"
#include "analysis/race_model.h"
#include "export/print_drawing.h"

namespace torvane {

// Why the page cannot be composed, in the order the print command checks it (CP932 message of an
// information box after a plain beep), or empty when it can:
//   no day loaded        "開催日ﾃﾞｰﾀを読み込んでください。"
//   no race selected     "レースデータを読み込んでください。"  (race == nullptr)
//   no win odds at all   "オッズが未取得です。"
std::string_view AnalysisPageRefusal(bool day_loaded, const RaceContext* race);

// The snapshot the page reports: 2 when the race's second win/place snapshot is present, else 1
// when the first is, else 0.
int PrintedSnapshot(const RaceSlot& race);

// The page of the selected race (the model must be that race's). A race without odds is composed
// all the same (the caller refuses it first).
PrintPage ComposeAnalysisPage(const RaceModel& model, const RaceContext& race);

// The caption of the print window, set each time a page is composed (CP932).
std::string_view AnalysisPrintCaption();

}  // namespace torvane
