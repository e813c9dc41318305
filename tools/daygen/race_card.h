// The generated day before it becomes records: venues, race cards, horses and the scenario of
// each race (scratches, missing snapshots, results, forced ties).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "day_generator.h"

namespace torvane::daygen {

// When a horse was withdrawn, which decides how its odds fields read.
enum class Scratch {
  kNone,
  kEarly,  // before the first snapshot: "----" in both snapshots
  kLate,   // between the snapshots: odds in the first, "****" in the second
};

struct Person {
  std::string code;  // five digits
  std::string name;  // CP932, four full-width characters at most (eight bytes)
};

struct Horse {
  int number = 0;      // 1..18
  int bracket = 0;     // 1..8
  std::string reg_no;  // ten digits, birth year first
  std::string name;    // CP932 katakana, nine full-width characters at most
  int sex = 1;         // 1 colt, 2 filly, 3 gelding
  int age = 3;
  int weight = 550;  // weight carried in 0.1 kg
  Person trainer, jockey;
  double strength = 1.0;
  Scratch scratch = Scratch::kNone;
};

struct Race {
  std::string track_code;  // "01".."10"
  int meeting = 1, day_number = 1, race_number = 1;
  std::string name;  // CP932
  char grade = ' ';
  char weight_rule = '3';
  std::string condition;  // three characters
  int distance = 1600;
  int track_type = 17;
  int post_minutes = 600;     // minutes after midnight
  std::vector<Horse> horses;  // horse h at index h - 1

  // Scenario.
  bool early_card = false;
  bool has_first = true, has_second = true;
  int first_minutes = 580, second_minutes = 0;  // announcement times
  bool finished = false;
  bool force_tie = false;
  bool huge_trio = false;
  bool dead_heat = false;
  uint64_t stream = 0;  // seed of the race's own random streams
};

struct Day {
  int year = 2026, month = 6, day = 7;
  std::vector<Race> races;  // in race-key order (track code, then race number)
};

// Stream purposes of a race, mixed into its seed so one aspect can change without moving the
// others (a different scratch rate leaves names and odds of the other horses alone).
enum class Stream : uint64_t { kCard = 1, kScenario, kMarket, kResult };

// The races of the day with their horses and scenario.
Day PlanDay(const DayGenOptions& options);

}  // namespace torvane::daygen
