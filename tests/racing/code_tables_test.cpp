// Tests of the code tables and display helpers: exact texts and widths of the code tables, and
// the formatting helpers' edge cases.
#include "racing/code_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racing/cp932.h"

namespace torvane {
namespace {

// Exact UTF-8 -> CP932 for expectations held in tables (the CP932 macro is per call site).
std::string Sjis(const std::string& utf8) {
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  EXPECT_TRUE(cp932.has_value()) << utf8;
  return cp932.value_or("");
}

struct TextCase {
  std::string code;
  std::string utf8;
};

TEST(TrackName2Test, NamesAndBlanks) {
  const std::vector<TextCase> cases = {
      {"01", "札幌"}, {"05", "東京"}, {"10", "小倉"},  {"30", "門別"}, {"48", "名古"},
      {"58", "札幌"}, {"61", "中京"}, {"A0", "他外"},  {"C5", "オマ"}, {"C7", "ア首"},
      {"F1", "中国"}, {"I4", "チェ"}, {"I6", "チェ"},  {"M2", "澳門"},
      // Codes the table leaves blank, and codes it does not hold.
      {"C4", "    "}, {"F4", "    "}, {"F6", "    "}, {"G4", "    "}, {"G6", "    "},
      {"G8", "    "}, {"00", "    "}, {"11", "    "}, {"29", "    "}, {"62", "    "},
      {"M4", "    "}, {"c5", "    "}, {"", "    "},   {"1", "    "},  {"010", "    "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TrackName2(c.code), Sjis(c.utf8)) << "code '" << c.code << "'";
  }
}

TEST(VenueLabel6Test, JraLocalOverseasAndOther) {
  const std::vector<TextCase> cases = {
      {"01", "札幌  "}, {"07", "中京  "}, {"10", "小倉  "}, {"30", "地方  "}, {"45", "地方  "},
      {"61", "地方  "}, {"A0", "海外  "}, {"C4", "海外  "}, {"F4", "海外  "}, {"G8", "海外  "},
      {"H2", "海外  "},
      // C5 has a country name but is no overseas venue; H4 onwards neither.
      {"C5", "      "}, {"H4", "      "}, {"M2", "      "}, {"11", "      "}, {"29", "      "},
      {"62", "      "}, {"00", "      "}, {"", "      "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(VenueLabel6(c.code), Sjis(c.utf8)) << "code '" << c.code << "'";
  }
}

// The names are laid into fixed columns: every code gives exactly four and six bytes.
TEST(VenueLabel6Test, EveryCodeKeepsItsWidth) {
  const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  for (char a : chars) {
    for (char b : chars) {
      const std::string code{a, b};
      EXPECT_EQ(TrackName2(code).size(), 4u) << code;
      EXPECT_EQ(VenueLabel6(code).size(), 6u) << code;
    }
  }
}

TEST(GradeTextTest, AllCodes) {
  const std::vector<TextCase> cases = {
      {"A", "G1   "},      {"B", "G2   "}, {"C", "G3   "},        {"D", "重賞 "},
      {"E", "特別競走 "},  {"F", "JG1  "}, {"G", "JG2  "},        {"H", "JG3  "},
      {"I", "一般競走"},   {" ", "一般競走"}, {"", "一般競走"}, {"a", "一般競走"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(GradeText(c.code), Sjis(c.utf8)) << "code '" << c.code << "'";
  }
}

TEST(WeightRuleTextTest, AllCodes) {
  const std::vector<TextCase> cases = {
      {"1", "ハンデ"}, {"2", "別定　"}, {"3", "馬齢　"}, {"4", "定量　"},
      {"0", ""},       {"5", ""},       {" ", ""},      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(WeightRuleText(c.code), Sjis(c.utf8)) << "code '" << c.code << "'";
  }
}

TEST(ConditionTextTest, FixedTextsAndPrizeClasses) {
  const std::vector<TextCase> cases = {
      {"701", "新馬　　　"}, {"702", "未出走　　"}, {"703", "未勝利　　"},
      {"999", "ｵｰﾌﾟﾝ　　 "}, {"   ", "　　　　　"}, {"000", "　　　　　"},
      {"100", "1億円下   "},  // never 10000万円下
      {"005", " 500万円下"},   {"010", "1000万円下"}, {"016", "1600万円下"},
      {"001", " 100万円下"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ConditionText(c.code), Sjis(c.utf8)) << "code '" << c.code << "'";
  }
}

TEST(ConditionTextTest, EveryThreeDigitCodeIsTenBytesWide) {
  for (int n = 0; n <= 99; ++n) {
    const std::string code = (n < 10 ? "00" : "0") + std::to_string(n);
    EXPECT_EQ(ConditionText(code).size(), 10u) << code;
  }
}

struct TrackTypeCase {
  std::string code;
  std::string header;  // race header and printout (half-width ﾀﾞ)
  std::string popularity;  // popularity view (full-width ダ)
};

TEST(TrackTypeTextTest, BothVariantsOverTheCodeRanges) {
  const std::vector<TrackTypeCase> cases = {
      {"10", "芝直", "芝直"}, {"11", "芝左", "芝左"}, {"16", "芝左", "芝左"},
      {"17", "芝右", "芝右"}, {"22", "芝右", "芝右"}, {"23", "ﾀﾞ左", "ダ左"},
      {"24", "ﾀﾞ右", "ダ右"}, {"29", "ﾀﾞ直", "ダ直"}, {"51", "障害", "障害"},
      {"59", "障害", "障害"},
      // Gaps and the ends of the ranges.
      {"09", "", ""}, {"25", "", ""}, {"28", "", ""}, {"30", "", ""}, {"50", "", ""},
      {"60", "", ""}, {"00", "", ""}, {"  ", "", ""}, {"", "", ""},
  };
  for (const TrackTypeCase& c : cases) {
    EXPECT_EQ(TrackTypeHeaderText(c.code), Sjis(c.header)) << "code '" << c.code << "'";
    EXPECT_EQ(TrackTypeText(c.code), Sjis(c.popularity)) << "code '" << c.code << "'";
  }
}

TEST(DistanceAndSexTextTest, Formats) {
  EXPECT_EQ(DistanceText("1200"), "1200m");
  EXPECT_EQ(DistanceText("0800"), " 800m");
  EXPECT_EQ(SexText("1"), CP932("牡"));
  EXPECT_EQ(SexText("2"), CP932("牝"));
  EXPECT_EQ(SexText("3"), CP932("ｾﾝ"));
  EXPECT_EQ(SexText("0"), "  ");
  EXPECT_EQ(SexText(""), "  ");
}

struct PadCase {
  std::string text;
  std::string expected;
};

TEST(PadIntTest, RightAlignedToTheTextsOwnWidth) {
  const std::vector<PadCase> cases = {
      {"07", " 7"},     {"01", " 1"},     {"12", "12"}, {"00", "  "},  {"0005", "   5"},
      {"1234", "1234"}, {"  ", "  "},     {"", ""},     {"x1", "  "},  {"9", "9"},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(PadInt(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(PadTenthsTest, TenthsOneWiderThanTheText) {
  const std::vector<PadCase> cases = {
      {"0123", " 12.3"}, {"0001", "  0.1"}, {"1234", "123.4"}, {"05", "0.5"},
      {"123", "12.3"},   {"0000", "    "},  {"00", "  "},      {"", ""},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(PadTenths(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(StripWideSpacesTest, RemovesOnlyWholeFullWidthSpaces) {
  const std::vector<PadCase> cases = {
      {Sjis("札幌　東京"), Sjis("札幌東京")},
      {Sjis("　　"), ""},
      {Sjis("　A　B　"), "AB"},
      {"plain text", "plain text"},
      // Half-width katakana are single bytes.
      {Sjis("ｱ　ｲ"), Sjis("ｱｲ")},
      // "＝" is 0x81 0x81: its trail byte followed by "@" (0x40) is no full-width space.
      {Sjis("＝@"), Sjis("＝@")},
      {Sjis("＝@　"), Sjis("＝@")},
      // The same with a lead byte of the upper range: "焉" is 0xE0 0x81.
      {Sjis("焉@　"), Sjis("焉@")},
      // "ー" is 0x81 0x5B; "ﾀ" before a 0x81 lead stays a single byte.
      {Sjis("ー　ﾀ　"), Sjis("ーﾀ")},
      // A lone lead byte at the end is kept as it is.
      {"A\x81", "A\x81"},
      {"", ""},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(StripWideSpaces(c.text), c.expected) << Cp932ToUtf8Lossy(c.text);
  }
}

struct AddMinutesCase {
  std::string hhmm;
  int minutes;
  std::string expected;
};

TEST(AddMinutesTest, ArithmeticAndBlanks) {
  const std::vector<AddMinutesCase> cases = {
      {"1520", -20, "1500"},
      {"0005", 60, "0105"},
      {"1000", -20, "0940"},
      {"0940", 0, "0940"},
      {"1459", 1, "1500"},
      {"2350", 20, "2410"},    // no wrap at midnight
      {"1575", 0, "1615"},     // minutes over 59 are carried
      {"0010", -15, "00-05"},  // negative totals: C truncation, sign on each part
      {"0010", -75, "-01-05"},
      {"0000", -60, "-0100"},
      {"", 20, ""},
      {"    ", 20, ""},
      // Not a four-digit time: treated like a blank.
      {"15:2", 0, ""},
      {"abcd", 5, ""},
      {"152", 0, ""},
      {"15200", 0, ""},
      {" 940", 0, ""},
  };
  for (const AddMinutesCase& c : cases) {
    EXPECT_EQ(AddMinutes(c.hhmm, c.minutes), c.expected)
        << "'" << c.hhmm << "' + " << c.minutes;
  }
}

struct OverwriteCase {
  std::string text;
  int pos;
  std::string part;
  std::string expected;
};

TEST(OverwriteAtTest, KeepsTheLength) {
  const std::vector<OverwriteCase> cases = {
      // An RA record's positions 3-11 blanked to zeros so records sort by race key.
      {"RA7200403142004031407010201", 3, "000000000", "RA0000000002004031407010201"},
      {"ABCDE", 1, "xy", "xyCDE"},
      {"ABCDE", 4, "xyz", "ABCxy"},
      {"ABCDE", 5, "xyz", "ABCDx"},
      {"ABCDE", 6, "xyz", "ABCDE"},
      {"ABCDE", 0, "xyz", "yzCDE"},
      {"ABCDE", 2, "", "ABCDE"},
      {"", 1, "xyz", ""},
  };
  for (const OverwriteCase& c : cases) {
    EXPECT_EQ(OverwriteAt(c.text, c.pos, c.part), c.expected)
        << "'" << c.text << "' at " << c.pos << " with '" << c.part << "'";
  }
}

}  // namespace
}  // namespace torvane
