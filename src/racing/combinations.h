// Combination labels, index order and brackets.
//
// Odds records list combinations in a fixed order and the day data keeps odds and popularity per
// combination index. Labels write each number "%2d" and join them with "-": a pair label has five
// bytes (" 1- 2"), a triple label eight (" 1- 2- 3"). Indices count from 1.
#pragma once

#include <string_view>

namespace torvane {

inline constexpr int kWakuCount = 36;     // bracket quinella: brackets i <= j of 1..8
inline constexpr int kUmarenCount = 153;  // quinella and wide: horses i < j of 1..18
inline constexpr int kUmatanCount = 306;  // exacta: horses a != b of 1..18, a first
inline constexpr int kSRFCount = 816;     // trio: horses i < j < k of 1..18
inline constexpr int kMaxHorses = 18;
inline constexpr int kMaxBrackets = 8;

struct Pair {
  int first = 0;
  int second = 0;
};
struct Triple {
  int first = 0;
  int second = 0;
  int third = 0;
};

// Label of an index; an empty view when the index is out of range (callers that must leave a
// label unchanged simply keep theirs). SRFLabel gives eight spaces out of range.
std::string_view WakuLabel(int index);
std::string_view UmarenLabel(int index);
std::string_view UmatanLabel(int index);
std::string_view SRFLabel(int index);

// Index of a label compared exactly (the label must have the form above); 0 when not found.
int WakuIndex(std::string_view label);
int UmarenIndex(std::string_view label);
int UmatanIndex(std::string_view label);
int SRFIndex(std::string_view label);

// Numeric forms; 0 when the members do not form a combination of the kind.
int WakuIndexOf(int i, int j);            // i <= j, 1..8
int UmarenIndexOf(int i, int j);          // i < j, 1..18
int UmatanIndexOf(int a, int b);          // a != b, 1..18
int SRFIndexOf(int i, int j, int k);      // i < j < k, 1..18

// Members of an index; zeros out of range.
Pair WakuPair(int index);
Pair UmarenPair(int index);
Pair UmatanPair(int index);
Triple SRFTriple(int index);

// JRA bracket of horse h in a field of n runners (1..8 for 1 <= h <= n <= 18). Other inputs go
// through the same arithmetic unchecked and may give a value outside 1..8 (for example 9 runners,
// horse 12 gives 9); callers that index by bracket check the range.
int BracketOf(int n, int h);

// "①" … "⑱" (CP932 bytes) for 1..18, "－" otherwise.
std::string_view HorseMark(int number);

}  // namespace torvane
