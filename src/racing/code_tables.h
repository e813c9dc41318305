// Code tables and display helpers of the racing helper module.
//
// JV-Data records carry codes (track, grade, weight rule, race condition, track type, sex); these
// functions give the texts the system shows or writes for them, as CP932 bytes. Widths matter:
// many of the texts are laid into fixed columns of grids, printouts and clipboard text.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

// Two full-width characters for a track code; four half-width spaces for an unknown code and
// for C4, F4, F6, G4, G6, G8.
std::string_view TrackName2(std::string_view code);

// Six bytes for the race list: JRA name + two spaces, "地方  ", "海外  ", or six spaces.
std::string_view VenueLabel6(std::string_view code);

// Grade text of RA position 615 ("G1   " … "一般競走").
std::string_view GradeText(std::string_view code);

// Weight rule text of RA position 622 ("ハンデ", "別定　", "馬齢　", "定量　", or empty).
std::string_view WeightRuleText(std::string_view code);

// Race condition text of RA position 635 (three characters). A code outside the fixed entries
// is read as an integer n (a text that is not a number reads as 0) and gives "%4d" of n × 100
// followed by "万円下".
std::string ConditionText(std::string_view code);

// Track type and direction of RA position 706 (the code as text, read as an integer).
// Half-width "ﾀﾞ" variant for the race header and printout:
std::string_view TrackTypeHeaderText(std::string_view code);
// Full-width "ダ" variant (the popularity view), the helper TrackTypeText:
std::string_view TrackTypeText(std::string_view code);

// Distance of RA position 698 as "%4dm".
std::string DistanceText(std::string_view distance);

// Sex text of SE position 79: "牡", "牝", "ｾﾝ", or two half-width spaces.
std::string_view SexText(std::string_view code);

// The text read as an integer n, formatted right-aligned to the text's own length; spaces of the
// text's length when n is 0 (also for a text that is not a number, which reads as 0).
std::string PadInt(std::string_view text);

// The text read as an integer n, shown as n / 10 with one decimal, right-aligned to the text's
// length + 1; spaces of the text's length when n is 0.
std::string PadTenths(std::string_view text);

// The text with every full-width space "　" removed (CP932 aware: a trail byte is never read
// as a lead byte).
std::string StripWideSpaces(std::string_view text);

// hhmm plus m minutes (m may be negative) as four digits; empty for a blank input.
// total = hh × 60 + mm + m; hours = total / 60 and minutes = total % 60 (both truncating toward
// zero), each written as at least two digits with a minus sign in front of a negative part, so
// AddMinutes("0010", -15) is "00-05" and AddMinutes("2350", 20) is "2410" (no wrap at midnight).
// A non-blank text that is not exactly four ASCII digits is not a time and gives an empty text,
// like a blank one.
std::string AddMinutes(std::string_view hhmm, int minutes);

// The text with the bytes from 1-based position pos on replaced by part, keeping its length:
// bytes of part that would land before position 1 or after the end are dropped.
std::string OverwriteAt(std::string_view text, int pos, std::string_view part);

}  // namespace torvane
