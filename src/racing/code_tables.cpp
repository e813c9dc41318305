// Code tables and display helpers: the texts of track, grade, weight-rule, condition, track-type
// and sex codes, and the small formatting helpers many views share. Texts are written here in
// UTF-8 and converted once to the CP932 bytes the core works in.
#include "racing/code_tables.h"

#include <span>
#include <utility>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

struct CodeText {
  std::string_view code;
  const char* utf8;
};

// A code -> CP932 text table, converted once when first used.
class CodeTable {
 public:
  CodeTable() = default;
  explicit CodeTable(std::span<const CodeText> rows) {
    for (const CodeText& row : rows) Add(row.code, Utf8ToCp932Lossy(row.utf8));
  }
  void Add(std::string_view code, std::string cp932) {
    rows_.emplace_back(code, std::move(cp932));
  }
  // The text of code, or nullptr when the table does not hold it.
  const std::string* Find(std::string_view code) const {
    for (const auto& [key, text] : rows_) {
      if (key == code) return &text;
    }
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string_view, std::string>> rows_;
};

constexpr CodeText kJraTracks[] = {
    {"01", "札幌"}, {"02", "函館"}, {"03", "福島"}, {"04", "新潟"}, {"05", "東京"},
    {"06", "中山"}, {"07", "中京"}, {"08", "京都"}, {"09", "阪神"}, {"10", "小倉"},
};

constexpr CodeText kLocalTracks[] = {
    {"30", "門別"}, {"31", "北見"}, {"32", "岩見"}, {"33", "帯広"}, {"34", "旭川"},
    {"35", "盛岡"}, {"36", "水沢"}, {"37", "上山"}, {"38", "三条"}, {"39", "足利"},
    {"40", "宇都"}, {"41", "高崎"}, {"42", "浦和"}, {"43", "船橋"}, {"44", "大井"},
    {"45", "川崎"}, {"46", "金沢"}, {"47", "笠松"}, {"48", "名古"}, {"49", "紀三"},
    {"50", "園田"}, {"51", "姫路"}, {"52", "益田"}, {"53", "福山"}, {"54", "高知"},
    {"55", "佐賀"}, {"56", "荒尾"}, {"57", "中津"}, {"58", "札幌"}, {"59", "函館"},
    {"60", "新潟"}, {"61", "中京"},
};

// Countries. C4, F4, F6, G4, G6 and G8 are deliberately absent: they show as blanks.
constexpr CodeText kCountries[] = {
    {"A0", "他外"}, {"A2", "日本"}, {"A4", "アメ"}, {"A6", "イギ"}, {"A8", "フラ"},
    {"B0", "イン"}, {"B2", "アイ"}, {"B4", "ニュ"}, {"B6", "オー"}, {"B8", "カナ"},
    {"C0", "イタ"}, {"C2", "ドイ"}, {"C5", "オマ"}, {"C6", "イラ"}, {"C7", "ア首"},
    {"C8", "シリ"}, {"D0", "スウ"}, {"D2", "ハン"}, {"D4", "ポル"}, {"D6", "ロシ"},
    {"D8", "ウル"}, {"E0", "ペル"}, {"E2", "アル"}, {"E4", "ブラ"}, {"E6", "ベル"},
    {"E8", "トル"}, {"F0", "韓国"}, {"F1", "中国"}, {"F2", "チリ"}, {"F8", "パナ"},
    {"G0", "香港"}, {"G2", "スペ"}, {"H0", "西独"}, {"H2", "南ア"}, {"H4", "スイ"},
    {"H6", "モナ"}, {"H8", "フィ"}, {"I0", "プエ"}, {"I2", "コロ"}, {"I4", "チェ"},
    {"I6", "チェ"}, {"I8", "スロ"}, {"J0", "エク"}, {"J2", "ギリ"}, {"J4", "マレ"},
    {"J6", "メキ"}, {"J8", "モロ"}, {"K0", "パキ"}, {"K2", "ポー"}, {"K4", "パラ"},
    {"K6", "サウ"}, {"K8", "キプ"}, {"L0", "タイ"}, {"L2", "ウク"}, {"L4", "ベネ"},
    {"L6", "ユー"}, {"L8", "デン"}, {"M0", "シン"}, {"M2", "澳門"},
};

// Codes the race list labels "海外" (not the same set as the country names above).
constexpr std::string_view kOverseasVenues[] = {
    "A0", "A2", "A4", "A6", "A8", "B0", "B2", "B4", "B6", "B8", "C0", "C2", "C4",
    "C6", "C7", "C8", "D0", "D2", "D4", "D6", "D8", "E0", "E2", "E4", "E6", "E8",
    "F0", "F1", "F2", "F4", "F6", "F8", "G0", "G2", "G4", "G6", "G8", "H0", "H2",
};

constexpr CodeText kGrades[] = {
    {"A", "G1   "}, {"B", "G2   "}, {"C", "G3   "}, {"D", "重賞 "},
    {"E", "特別競走 "}, {"F", "JG1  "}, {"G", "JG2  "}, {"H", "JG3  "},
};

constexpr CodeText kWeightRules[] = {
    {"1", "ハンデ"}, {"2", "別定　"}, {"3", "馬齢　"}, {"4", "定量　"},
};

constexpr CodeText kConditions[] = {
    {"701", "新馬　　　"}, {"702", "未出走　　"}, {"703", "未勝利　　"},
    {"999", "ｵｰﾌﾟﾝ　　 "}, {"   ", "　　　　　"}, {"000", "　　　　　"},
    {"100", "1億円下   "},
};

constexpr CodeText kSexes[] = {{"1", "牡"}, {"2", "牝"}, {"3", "ｾﾝ"}};

const CodeTable& TrackNames() {
  static const CodeTable table = [] {
    CodeTable t(kJraTracks);
    for (const CodeText& row : kLocalTracks) t.Add(row.code, Utf8ToCp932Lossy(row.utf8));
    for (const CodeText& row : kCountries) t.Add(row.code, Utf8ToCp932Lossy(row.utf8));
    return t;
  }();
  return table;
}

const CodeTable& VenueLabels() {
  static const CodeTable table = [] {
    CodeTable t;
    for (const CodeText& row : kJraTracks) t.Add(row.code, Utf8ToCp932Lossy(row.utf8) + "  ");
    const std::string local = Utf8ToCp932Lossy("地方  ");
    for (const CodeText& row : kLocalTracks) t.Add(row.code, local);
    const std::string overseas = Utf8ToCp932Lossy("海外  ");
    for (std::string_view code : kOverseasVenues) t.Add(code, overseas);
    return t;
  }();
  return table;
}

// Track type classes of the integer code; index into the two text variants below.
enum TrackType { kNoType, kTurfStraight, kTurfLeft, kTurfRight, kDirtLeft, kDirtRight,
                 kDirtStraight, kJump, kTrackTypeCount };

TrackType TrackTypeOf(std::string_view code) {
  const long long n = ReadInt(code);
  if (n == 10) return kTurfStraight;
  if (n >= 11 && n <= 16) return kTurfLeft;
  if (n >= 17 && n <= 22) return kTurfRight;
  if (n == 23) return kDirtLeft;
  if (n == 24) return kDirtRight;
  if (n == 29) return kDirtStraight;
  if (n >= 51 && n <= 59) return kJump;
  return kNoType;
}

using TrackTypeTexts = std::vector<std::string>;

TrackTypeTexts BuildTrackTypeTexts(const char* dirt) {
  const std::string d(dirt);
  const char* turf_and_jump[kTrackTypeCount] = {"", "芝直", "芝左", "芝右", "", "", "", "障害"};
  TrackTypeTexts texts;
  for (int i = 0; i < kTrackTypeCount; ++i) texts.push_back(Utf8ToCp932Lossy(turf_and_jump[i]));
  texts[kDirtLeft] = Utf8ToCp932Lossy(d + "左");
  texts[kDirtRight] = Utf8ToCp932Lossy(d + "右");
  texts[kDirtStraight] = Utf8ToCp932Lossy(d + "直");
  return texts;
}

std::string_view Lookup(const CodeTable& table, std::string_view code, std::string_view fallback) {
  const std::string* text = table.Find(code);
  return text ? std::string_view(*text) : fallback;
}

// A value formatted as at least two digits, a minus sign in front of a negative one ("-05").
std::string TwoDigits(long long value) {
  if (value < 0) return "-" + Format("%02lld", -value);
  return Format("%02lld", value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrackName2(std::string_view code) {
  return Lookup(TrackNames(), code, "    ");
}

std::string_view VenueLabel6(std::string_view code) {
  return Lookup(VenueLabels(), code, "      ");
}

std::string_view GradeText(std::string_view code) {
  static const CodeTable table(kGrades);
  return Lookup(table, code, CP932("一般競走"));
}

std::string_view WeightRuleText(std::string_view code) {
  static const CodeTable table(kWeightRules);
  return Lookup(table, code, "");
}

std::string ConditionText(std::string_view code) {
  static const CodeTable table(kConditions);
  if (const std::string* text = table.Find(code)) return *text;
  // Any other code n is a prize-money class: n × 100 (ten-thousand yen) and below, "%4d" of
  // n × 100. Written as n's digits followed by "00" so that no value can overflow.
  const long long n = ReadInt(code);
  const std::string amount = n == 0 ? std::string("0") : std::to_string(n) + "00";
  return Format("%4s", amount.c_str()) + std::string(CP932("万円下"));
}

std::string_view TrackTypeHeaderText(std::string_view code) {
  static const TrackTypeTexts texts = BuildTrackTypeTexts("ﾀﾞ");
  return texts[TrackTypeOf(code)];
}

std::string_view TrackTypeText(std::string_view code) {
  static const TrackTypeTexts texts = BuildTrackTypeTexts("ダ");
  return texts[TrackTypeOf(code)];
}

std::string DistanceText(std::string_view distance) {
  return Format("%4lldm", ReadInt(distance));
}

std::string_view SexText(std::string_view code) {
  static const CodeTable table(kSexes);
  return Lookup(table, code, "  ");
}

std::string PadInt(std::string_view text) {
  const long long n = ReadInt(text);
  if (n == 0) return std::string(text.size(), ' ');
  return Format("%*lld", static_cast<int>(text.size()), n);
}

std::string PadTenths(std::string_view text) {
  const long long n = ReadInt(text);
  if (n == 0) return std::string(text.size(), ' ');
  return Format("%*.1f", static_cast<int>(text.size()) + 1, static_cast<double>(n) / 10.0);
}

std::string StripWideSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool double_byte =
        ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < text.size();
    if (!double_byte) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    if (!(lead == 0x81 && static_cast<unsigned char>(text[i + 1]) == 0x40)) {
      out.append(text.substr(i, 2));
    }
    i += 2;
  }
  return out;
}

std::string AddMinutes(std::string_view hhmm, int minutes) {
  if (IsBlank(hhmm)) return {};
  // Anything but exactly four digits is not a time: treated like a blank.
  if (hhmm.size() != 4 || !IsDigit(hhmm[0]) || !IsDigit(hhmm[1]) || !IsDigit(hhmm[2]) ||
      !IsDigit(hhmm[3])) {
    return {};
  }
  const int hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int mins = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
  const long long total = hours * 60LL + mins + minutes;
  // C division and remainder: both truncate toward zero, so a negative total gives negative parts.
  return TwoDigits(total / 60) + TwoDigits(total % 60);
}

std::string OverwriteAt(std::string_view text, int pos, std::string_view part) {
  std::string out(text);
  for (size_t k = 0; k < part.size(); ++k) {
    const long long target = static_cast<long long>(pos) - 1 + static_cast<long long>(k);
    if (target < 0) continue;
    if (target >= static_cast<long long>(out.size())) break;
    out[static_cast<size_t>(target)] = part[k];
  }
  return out;
}

}  // namespace torvane
