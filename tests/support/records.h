// Hand-built records for small test fixtures: blank lines of a kind's width with the fields a test
// needs written at their positions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "racing/records.h"

namespace torvane::test {

// A stored line of the kind: its code, "000000000" and the race key, the rest blank.
// key: "yyyymmddTTMMDDRR" (16 characters).
std::string BlankRecord(RecordKind kind, std::string_view key);

// Writes text at 1-based position pos of the line (the line keeps its width).
void Put(std::string& line, int pos, std::string_view text);

std::string RaRecord(std::string_view key, int horses, std::string_view post_hhmm = "1500",
                     std::string_view name_utf8 = "テストレース");
std::string SeRecord(std::string_view key, int horse, std::string_view name_utf8 = "テストホース");

// An odds record announced at hh:mm (MMDDhhmm from the key's date).
std::string OddsRecord(int kind, std::string_view key, std::string_view hhmm = "0940");
// Odds fields by entry (1-based); text is written right-aligned in the field's width.
void PutTan(std::string& o1, int h, std::string_view text);
void PutFuku(std::string& o1, int h, std::string_view low, std::string_view high);
void PutWaku(std::string& o1, int c, std::string_view text);
void PutUmaren(std::string& o2, int c, std::string_view text);
void PutSRF(std::string& o5, int c, std::string_view text);

// Race key of a day, venue and race: "yyyymmdd" + track + meeting "01" + day "01" + race.
std::string Key(std::string_view yyyymmdd, std::string_view track, int race);

// Writes lines with CR LF to data_dir/name_utf8 (folder created).
void WriteDayFile(const std::filesystem::path& data_dir, std::string_view name_utf8,
                  const std::vector<std::string>& lines);

// An SE venue file of 216 lines holding the given records at their race and horse lines.
std::vector<std::string> SeFileLines(const std::vector<std::string>& records);

}  // namespace torvane::test
