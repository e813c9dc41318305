// The day list: one entry per RA day file in the data folder, newest first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvane {

// Entries (CP932): the first 14 bytes of each "*.jvRA" file name, in descending name order.
// A missing or unreadable folder gives an empty list.
std::vector<std::string> ListDays(const std::filesystem::path& data_dir);

}  // namespace torvane
