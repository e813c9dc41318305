// The race model as one JSON object (UTF-8) for `torvane-cli race`.
#pragma once

#include <nlohmann/json.hpp>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane::cli {

// {"labels", "label_colors", "families", "family_colors", "grids", "lists", "charts", "buttons"}.
nlohmann::json RaceModelJson(const RaceModel& model);

// The sort key of a --sort name ("umaban", "tan", "fuku", "tantoku", "rentoku", "umaren20").
SortKey SortKeyFromName(std::string_view name);

// The paint rules of every grid: {GRID: [[cell style, …], …]}.
nlohmann::json StylesJson(const RaceModel& model, const RaceContext& ctx);

// CP932 text as a JSON string (invalid bytes become U+FFFD).
nlohmann::json Text(std::string_view cp932);

}  // namespace torvane::cli
