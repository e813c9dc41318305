// Every odds announcement of a simulated meeting day, race by race, as the fetches would receive
// them: the market simulator's announcements (tools/sim) of each race through the day, five
// records (O1-O5) per announcement. For the odds archive's tests and benchmarks.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/odds_archive.h"

namespace torvane::test {

// One race's fetch: the five records of one announcement.
struct OddsFetch {
  std::string race_key;
  std::array<std::string, 5> records;  // O1..O5
};

// The fetches of a simulated meeting day, every race's announcements in order, race after race
// (the day must be a meeting day of the simulator: a Saturday or a Sunday).
// realistic: the simulator's realistic cadence (every minute near post) instead of its sparse one.
std::vector<OddsFetch> SimulatedDayFetches(std::chrono::sys_days date, std::uint64_t seed,
                                           bool realistic = false);

// The archive inputs of fetches (viewing their records).
std::vector<ArchiveInput> InputsOf(std::span<const OddsFetch> fetches,
                                   ArchiveSource source = ArchiveSource::SeriesCapture);

// The stored bytes of the fetches' records.
std::int64_t RecordBytes(std::span<const OddsFetch> fetches);

}  // namespace torvane::test
