// The trio simulation (三連複sim): the most popular trio combinations above a target payout, up to
// a number of tickets, with stake, amount returned and return rate against the race's payoffs.
#pragma once

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

void RunTrioSimulation(RaceModel& model, const RaceContext& ctx, int target_payout,
                       int ticket_count);

}  // namespace torvane
