// Compares the race JSON of the command-line tool with a golden views.json the way the fixture
// checker does: grids (or an acceptable alternative), labels, families, lists, charts (numbers
// compared with a tolerance) and, when asked, the paint rules (system colours not compared).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace torvane::test {

// The expectations of the second-snapshot button states ("@s2" keys) without their suffix.
nlohmann::json SecondSnapshotExpectations(const nlohmann::json& want);

// Every disagreement, one line each (empty when all agree). `compared` counts the comparisons.
std::vector<std::string> CompareViews(const nlohmann::json& want, const nlohmann::json& got,
                                      bool styles, int* compared = nullptr);

}  // namespace torvane::test
