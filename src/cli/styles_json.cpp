#include "cli/race_json.h"
namespace torvane::cli {
nlohmann::json StylesJson(const RaceModel&, const RaceContext&) { return nlohmann::json::object(); }  // PLACEHOLDER: being written
}  // namespace torvane::cli
