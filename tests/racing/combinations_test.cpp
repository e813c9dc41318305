// Tests of combination labels, index order and brackets: the whole index order of every kind
// against an enumeration made here, the label <-> index round trips, the strict label form, the
// bracket table for every field size and the circled horse marks.
#include "racing/combinations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "racing/cp932.h"

namespace torvane {
namespace {

// Formats each number with "%2d", so single digits get a leading blank, and joins them with "-".
// For example, {1, 12} gives " 1-12" and {16, 17, 18} gives "16-17-18". The eight-byte buffer
// holds any number up to 18 that these orders use.
std::string Label(std::vector<int> numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size(); ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2d", numbers[i]);
    if (i > 0) out += "-";
    out += buf;
  }
  return out;
}

// The members of every combination of a kind, in index order (index = position + 1).
std::vector<std::vector<int>> WakuOrder() {
  // Bracket pairs allow j == i, so pairs with the same bracket count: 8 brackets give 8*9/2 = 36
  // pairs. Bracket 1 takes the first 8 places, so " 2- 2" falls at 9.
  std::vector<std::vector<int>> order;
  for (int i = 1; i <= 8; ++i)
    for (int j = i; j <= 8; ++j) order.push_back({i, j});
  return order;
}
std::vector<std::vector<int>> UmarenOrder() {
  // Distinct horses with i < j: 18*17/2 = 153 pairs, so "17-18" is last.
  std::vector<std::vector<int>> order;
  for (int i = 1; i <= 18; ++i)
    for (int j = i + 1; j <= 18; ++j) order.push_back({i, j});
  return order;
}
std::vector<std::vector<int>> UmatanOrder() {
  // Ordered pairs of distinct horses: 18*17 = 306. Horse 18's block starts after 17 blocks of 17,
  // at 290, which is why " 18- 1" is 290 and "18- 9" is 298.
  std::vector<std::vector<int>> order;
  for (int a = 1; a <= 18; ++a)
    for (int b = 1; b <= 18; ++b)
      if (a != b) order.push_back({a, b});
  return order;
}
std::vector<std::vector<int>> SRFOrder() {
  // Triples with i < j < k: C(18,3) = 816. The 16 triples beginning 1-2 come first, so " 1- 3- 4"
  // is 17.
  std::vector<std::vector<int>> order;
  for (int i = 1; i <= 18; ++i)
    for (int j = i + 1; j <= 18; ++j)
      for (int k = j + 1; k <= 18; ++k) order.push_back({i, j, k});
  return order;
}

// Holds a kind's enumeration, its count constant and the functions under test, so one loop checks
// every kind alike. The index_of and members lambdas turn Pair and Triple into vectors so they
// compare with the enumeration.
struct Kind {
  const char* name;
  std::vector<std::vector<int>> order;
  int count;
  std::function<std::string_view(int)> label;
  std::function<int(std::string_view)> index;
  std::function<int(const std::vector<int>&)> index_of;
  std::function<std::vector<int>(int)> members;
};

std::vector<Kind> Kinds() {
  return {
      {"waku", WakuOrder(), kWakuCount, WakuLabel, WakuIndex,
       [](const std::vector<int>& m) { return WakuIndexOf(m[0], m[1]); },
       [](int c) { Pair p = WakuPair(c); return std::vector<int>{p.first, p.second}; }},
      {"umaren", UmarenOrder(), kUmarenCount, UmarenLabel, UmarenIndex,
       [](const std::vector<int>& m) { return UmarenIndexOf(m[0], m[1]); },
       [](int c) { Pair p = UmarenPair(c); return std::vector<int>{p.first, p.second}; }},
      {"umatan", UmatanOrder(), kUmatanCount, UmatanLabel, UmatanIndex,
       [](const std::vector<int>& m) { return UmatanIndexOf(m[0], m[1]); },
       [](int c) { Pair p = UmatanPair(c); return std::vector<int>{p.first, p.second}; }},
      {"srf", SRFOrder(), kSRFCount, SRFLabel, SRFIndex,
       [](const std::vector<int>& m) { return SRFIndexOf(m[0], m[1], m[2]); },
       [](int c) {
         Triple t = SRFTriple(c);
         return std::vector<int>{t.first, t.second, t.third};
       }},
  };
}

TEST(CombinationOrderTest, EveryIndexMatchesTheEnumerationAndRoundTrips) {
  for (const Kind& kind : Kinds()) {
    // Asserted first because the loop below reads order[c - 1], which would run past the end if
    // the count were larger than the enumeration.
    ASSERT_EQ(static_cast<int>(kind.order.size()), kind.count) << kind.name;
    for (int c = 1; c <= kind.count; ++c) {
      const std::vector<int>& members = kind.order[static_cast<size_t>(c - 1)];
      const std::string expected = Label(members);
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c) + " '" + expected + "'");
      // Each index is checked five ways: label, parse of the expected text, parse of its own
      // label, index from members, and members from index.
      EXPECT_EQ(kind.label(c), expected);
      EXPECT_EQ(kind.index(expected), c);
      EXPECT_EQ(kind.index(kind.label(c)), c);
      EXPECT_EQ(kind.index_of(members), c);
      EXPECT_EQ(kind.members(c), members);
    }
  }
}

TEST(CombinationOrderTest, OutOfRangeIndices) {
  for (const Kind& kind : Kinds()) {
    // Zero, negative and one past the count all fall outside. Members come back as zeros of the
    // kind's width.
    for (int c : {0, -1, kind.count + 1}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c));
      EXPECT_EQ(kind.members(c), std::vector<int>(kind.order[0].size(), 0));
      // A three-horse label keeps its eight-character width as blanks, while the pair kinds give
      // an empty string.
      if (std::string(kind.name) == "srf") {
        EXPECT_EQ(kind.label(c), "        ");
      } else {
        EXPECT_TRUE(kind.label(c).empty());
      }
    }
  }
}

TEST(CombinationOrderTest, KnownPositions) {
  EXPECT_EQ(UmarenIndex(" 1- 2"), 1);
  EXPECT_EQ(UmarenIndex("17-18"), 153);
  EXPECT_EQ(UmatanIndex("18- 9"), 298);
  EXPECT_EQ(UmatanIndex("18-10"), 299);
  EXPECT_EQ(UmatanLabel(290), "18- 1");
  EXPECT_EQ(WakuIndex(" 1- 1"), 1);
  EXPECT_EQ(WakuIndex(" 2- 2"), 9);
  EXPECT_EQ(WakuLabel(36), " 8- 8");
  EXPECT_EQ(SRFLabel(1), " 1- 2- 3");
  EXPECT_EQ(SRFLabel(816), "16-17-18");
  EXPECT_EQ(SRFIndex(" 1- 3- 4"), 17);
}

struct BadLabel {
  std::function<int(std::string_view)> index;
  std::string label;
};

// Labels must have the exact "%2d" form; anything else is not found.
TEST(CombinationOrderTest, LabelsNotInTheExactFormAreNotFound) {
  // Every case must give 0, which means not found. The label text must match "%2d" exactly, in
  // ascending order where the kind demands it, within range and with the right member count.
  const std::vector<BadLabel> cases = {
      {UmarenIndex, " 3- 3"},  // a same-number pair exists only among brackets
      {UmarenIndex, " 2- 1"},    {UmarenIndex, "1-2"},      {UmarenIndex, " 1 -2"},
      {UmarenIndex, "01- 02"},   {UmarenIndex, "01-02"},    {UmarenIndex, " 1- 2 "},
      {UmarenIndex, " 1-2 "},    {UmarenIndex, " 1+ 2"},    {UmarenIndex, " 0- 1"},
      {UmarenIndex, "18-19"},    {UmarenIndex, " 1-19"},    {UmarenIndex, "  - 2"},
      {UmarenIndex, " a- 2"},    {UmarenIndex, ""},         {UmarenIndex, " 1- 2- 3"},
      {WakuIndex, " 2- 1"},      {WakuIndex, " 9- 9"},      {WakuIndex, " 0- 0"},
      {WakuIndex, "1-1"},        {WakuIndex, " 1-1 "},
      {UmatanIndex, " 1- 1"},    {UmatanIndex, "18-18"},    {UmatanIndex, "19- 1"},
      {UmatanIndex, "1- 2"},     {UmatanIndex, " 1- 02"},
      {SRFIndex, " 1- 3- 2"},    {SRFIndex, " 1- 1- 2"},    {SRFIndex, " 1- 2-19"},
      {SRFIndex, "1-2-3"},       {SRFIndex, " 1- 2- 3 "},   {SRFIndex, " 1- 2 - 3"},
      {SRFIndex, " 1- 2"},       {SRFIndex, "        "},
  };
  for (const BadLabel& c : cases) {
    EXPECT_EQ(c.index(c.label), 0) << "'" << c.label << "'";
  }
}

TEST(CombinationOrderTest, MembersThatFormNoCombination) {
  // The member forms give 0 in the same way: pairs out of order, repeats where the kind forbids
  // them, and numbers outside 1..8 or 1..18.
  EXPECT_EQ(WakuIndexOf(2, 1), 0);
  EXPECT_EQ(WakuIndexOf(1, 9), 0);
  EXPECT_EQ(UmarenIndexOf(3, 3), 0);
  EXPECT_EQ(UmarenIndexOf(0, 1), 0);
  EXPECT_EQ(UmatanIndexOf(5, 5), 0);
  EXPECT_EQ(UmatanIndexOf(1, 19), 0);
  EXPECT_EQ(SRFIndexOf(1, 1, 2), 0);
  EXPECT_EQ(SRFIndexOf(3, 2, 1), 0);
  EXPECT_EQ(SRFIndexOf(16, 17, 19), 0);
}

TEST(BracketOfTest, WholeTableForEveryFieldSize) {
  // Row n - 1 gives the brackets of horses 1..n. Up to 8 runners each horse has its own bracket.
  // Above that, the extra horses double up brackets from 8 downward, and 17 and 18 runners put
  // three horses in 8, and then in 7 as well.
  const std::vector<std::string> table = {
      "1",
      "1 2",
      "1 2 3",
      "1 2 3 4",
      "1 2 3 4 5",
      "1 2 3 4 5 6",
      "1 2 3 4 5 6 7",
      "1 2 3 4 5 6 7 8",
      "1 2 3 4 5 6 7 8 8",
      "1 2 3 4 5 6 7 7 8 8",
      "1 2 3 4 5 6 6 7 7 8 8",
      "1 2 3 4 5 5 6 6 7 7 8 8",
      "1 2 3 4 4 5 5 6 6 7 7 8 8",
      "1 2 3 3 4 4 5 5 6 6 7 7 8 8",
      "1 2 2 3 3 4 4 5 5 6 6 7 7 8 8",
      "1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8",
      "1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 8",
      "1 1 2 2 3 3 4 4 5 5 6 6 7 7 7 8 8 8",
  };
  for (int n = 1; n <= 18; ++n) {
    std::string brackets;
    // Builds the row space-separated so it compares with one table line.
    for (int h = 1; h <= n; ++h) brackets += (h > 1 ? " " : "") + std::to_string(BracketOf(n, h));
    EXPECT_EQ(brackets, table[static_cast<size_t>(n - 1)]) << n << " runners";
  }
  EXPECT_EQ(BracketOf(18, 15), 7);
  EXPECT_EQ(BracketOf(17, 15), 8);
  EXPECT_EQ(BracketOf(9, 9), 8);
  EXPECT_EQ(BracketOf(8, 8), 8);
}

TEST(HorseMarkTest, CircledNumbersAndMinus) {
  EXPECT_EQ(HorseMark(1), CP932("①"));
  EXPECT_EQ(HorseMark(18), CP932("⑱"));
  for (int h = 1; h <= 18; ++h) {
    // The test checks the bytes directly: 0x87 followed by 0x40 + h - 1, so h = 18 gives 0x87
    // 0x51.
    const std::string expected{'\x87', static_cast<char>(0x40 + h - 1)};
    EXPECT_EQ(HorseMark(h), expected) << h;
  }
  // Numbers outside 1..18 all get the same two-byte minus mark.
  for (int h : {0, -1, 19, 20}) EXPECT_EQ(HorseMark(h), "\x81\x7C") << h;
}

}  // namespace
}  // namespace torvane
