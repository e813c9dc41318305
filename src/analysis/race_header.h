// The parts of the main window that the race selection fills itself: the race header labels,
// the odds acquisition times and the results tab (成績結果).
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

// Label3D115, Label3D1 … Label3D10 (Label3D10 coloured blue or green).
void FillRaceHeader(RaceModel& model, const RaceContext& ctx);

// OzTime1 / OzTime2: five labels each (単複枠, 馬連, ワイド, 馬単, 三連複), "hh:mm" in blue or
// "NoData" in silver.
void FillAcquisitionTimes(RaceModel& model, const RaceContext& ctx);

// The payoff blocks: families Kekka<Bet>, Ninki<Bet>, Harai<Bet> for Tan (3), Fuku (5), Waku (3),
// Umaren (3), Wide (7), Umatan (6), SRF (3).
void FillResultsTab(RaceModel& model, const RaceContext& ctx);

// The race heading of Label3D3: year "年" month "月" day "日" venue " " meeting "回 " day "日".
std::string RaceHeading(const RaceSlot& race);

}  // namespace torvane
