// Combination labels, index order and brackets: the label tables (built at compile time), the
// closed-form index of each combination kind, the JRA bracket rule and the circled horse marks.
#include "racing/combinations.h"

#include <array>
#include <string>

#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr size_t kPairWidth = 5;    // " 1- 2"
constexpr size_t kTripleWidth = 8;  // " 1- 2- 3"

// "%2d" of a number 1..99 into two bytes.
constexpr void WriteNumber(char* out, int n) {
  out[0] = n < 10 ? ' ' : static_cast<char>('0' + n / 10);
  out[1] = static_cast<char>('0' + n % 10);
}

// The number of a two-byte "%2d" field, or 0 when the field is not in that form (" 7", "17";
// not "07", "7 ", "  ").
constexpr int ReadNumber(char tens, char units) {
  if (units < '0' || units > '9') return 0;
  if (tens == ' ') return units - '0';
  if (tens < '1' || tens > '9') return 0;
  return (tens - '0') * 10 + (units - '0');
}

// Binomial coefficients C(n,2) and C(n,3), 0 when n is below 2 or 3; SRFIndexOf uses them to count
// the triples ahead of a position.
constexpr int Choose2(int n) { return n < 2 ? 0 : n * (n - 1) / 2; }
constexpr int Choose3(int n) { return n < 3 ? 0 : n * (n - 1) * (n - 2) / 6; }

// Each text array holds its labels back to back with no separator or terminator, so the label of
// index k starts at byte (k - 1) × width; the Pair and Triple arrays use the same order.
struct Tables {
  std::array<char, kWakuCount * kPairWidth> waku_text{};
  std::array<char, kUmarenCount * kPairWidth> umaren_text{};
  std::array<char, kUmatanCount * kPairWidth> umatan_text{};
  std::array<char, kSRFCount * kTripleWidth> srf_text{};
  std::array<Pair, kWakuCount> waku{};
  std::array<Pair, kUmarenCount> umaren{};
  std::array<Pair, kUmatanCount> umatan{};
  std::array<Triple, kSRFCount> srf{};
};

constexpr void WritePair(char* out, int a, int b) {
  WriteNumber(out, a);
  out[2] = '-';
  WriteNumber(out + 3, b);
}

// Every table in its index order: the members enumerated lexicographically.
constexpr Tables BuildTables() {
  Tables t;
  size_t c = 0;
  // j starts at i, so same-bracket pairs are included: 8 + 7 + … + 1 = 36 entries.
  for (int i = 1; i <= kMaxBrackets; ++i) {
    for (int j = i; j <= kMaxBrackets; ++j, ++c) {
      t.waku[c] = {i, j};
      WritePair(&t.waku_text[c * kPairWidth], i, j);
    }
  }
  c = 0;
  for (int i = 1; i <= kMaxHorses; ++i) {
    for (int j = i + 1; j <= kMaxHorses; ++j, ++c) {
      t.umaren[c] = {i, j};
      WritePair(&t.umaren_text[c * kPairWidth], i, j);
    }
  }
  c = 0;
  // Rows by first horse with b == a skipped, so each row has 17 entries; UmatanIndexOf relies on
  // that row length.
  for (int a = 1; a <= kMaxHorses; ++a) {
    for (int b = 1; b <= kMaxHorses; ++b) {
      if (a == b) continue;
      t.umatan[c] = {a, b};
      WritePair(&t.umatan_text[c * kPairWidth], a, b);
      ++c;
    }
  }
  c = 0;
  for (int i = 1; i <= kMaxHorses; ++i) {
    for (int j = i + 1; j <= kMaxHorses; ++j) {
      for (int k = j + 1; k <= kMaxHorses; ++k, ++c) {
        t.srf[c] = {i, j, k};
        char* out = &t.srf_text[c * kTripleWidth];
        WritePair(out, i, j);
        // A triple label is the pair label, then '-' at byte 5 and the third number at bytes 6..7.
        out[5] = '-';
        WriteNumber(out + 6, k);
      }
    }
  }
  return t;
}

// Built during compilation, so the label views returned below point into this constant and stay
// valid for the whole run.
constexpr Tables kTables = BuildTables();

std::string_view LabelAt(const char* texts, size_t width, int index, int count) {
  if (index < 1 || index > count) return {};
  return std::string_view(texts + static_cast<size_t>(index - 1) * width, width);
}

}  // namespace

std::string_view WakuLabel(int index) {
  return LabelAt(kTables.waku_text.data(), kPairWidth, index, kWakuCount);
}

std::string_view UmarenLabel(int index) {
  return LabelAt(kTables.umaren_text.data(), kPairWidth, index, kUmarenCount);
}

std::string_view UmatanLabel(int index) {
  return LabelAt(kTables.umatan_text.data(), kPairWidth, index, kUmatanCount);
}

std::string_view SRFLabel(int index) {
  std::string_view label = LabelAt(kTables.srf_text.data(), kTripleWidth, index, kSRFCount);
  return label.empty() ? std::string_view("        ") : label;
}

int WakuIndexOf(int i, int j) {
  if (i < 1 || j < i || j > kMaxBrackets) return 0;
  // Rows for first brackets below i hold 8 + 7 + … entries, that is 9(i−1) − (i−1)i/2. Example:
  // (2,2) is 9 − 1 + 1 = 9, after the eight pairs starting with 1; (8,8) is 63 − 28 + 1 = 36.
  return 9 * (i - 1) - (i - 1) * i / 2 + (j - i + 1);
}

int UmarenIndexOf(int i, int j) {
  if (i < 1 || j <= i || j > kMaxHorses) return 0;
  // Same row count with 17 pairs for first horse 1: (2,3) is 18 − 1 + 1 = 18, and (17,18) is 288 −
  // 136 + 1 = 153.
  return 18 * (i - 1) - (i - 1) * i / 2 + (j - i);
}

int UmatanIndexOf(int a, int b) {
  if (a < 1 || a > kMaxHorses || b < 1 || b > kMaxHorses || a == b) return 0;
  // b is shifted down past a. Examples: (1,18) is 17, (2,1) is 18 and (18,17) is 289 + 17 = 306.
  return 17 * (a - 1) + (b < a ? b : b - 1);
}

int SRFIndexOf(int i, int j, int k) {
  if (i < 1 || j <= i || k <= j || k > kMaxHorses) return 0;
  // Triples whose first member is below i, then those starting with i whose second member is
  // below j, then the position of k after j.
  const int before_first = Choose3(kMaxHorses) - Choose3(kMaxHorses + 1 - i);
  // Example (2,3,4): before_first is 816 − C(17,3) = 136 triples starting with 1, before_second is
  // C(16,2) − C(16,2) = 0, and k − j adds 1, giving 137.
  const int before_second = Choose2(kMaxHorses - i) - Choose2(kMaxHorses + 1 - j);
  return before_first + before_second + (k - j);
}

int WakuIndex(std::string_view label) {
  // A field such as "07" or "  " reads as 0, which the range check of the IndexOf call then
  // rejects, so any label not built by WritePair gives 0.
  if (label.size() != kPairWidth || label[2] != '-') return 0;
  return WakuIndexOf(ReadNumber(label[0], label[1]), ReadNumber(label[3], label[4]));
}

int UmarenIndex(std::string_view label) {
  if (label.size() != kPairWidth || label[2] != '-') return 0;
  return UmarenIndexOf(ReadNumber(label[0], label[1]), ReadNumber(label[3], label[4]));
}

int UmatanIndex(std::string_view label) {
  if (label.size() != kPairWidth || label[2] != '-') return 0;
  return UmatanIndexOf(ReadNumber(label[0], label[1]), ReadNumber(label[3], label[4]));
}

int SRFIndex(std::string_view label) {
  if (label.size() != kTripleWidth || label[2] != '-' || label[5] != '-') return 0;
  return SRFIndexOf(ReadNumber(label[0], label[1]), ReadNumber(label[3], label[4]),
                    ReadNumber(label[6], label[7]));
}

Pair WakuPair(int index) {
  return index >= 1 && index <= kWakuCount ? kTables.waku[index - 1] : Pair{};
}

Pair UmarenPair(int index) {
  return index >= 1 && index <= kUmarenCount ? kTables.umaren[index - 1] : Pair{};
}

Pair UmatanPair(int index) {
  return index >= 1 && index <= kUmatanCount ? kTables.umatan[index - 1] : Pair{};
}

Triple SRFTriple(int index) {
  return index >= 1 && index <= kSRFCount ? kTables.srf[index - 1] : Triple{};
}

int BracketOf(int n, int h) {
  // For 17 or 18 runners, brackets fill from 8 down, with three horses in the last brackets. With
  // n = 18, horse 1 gives 8 − 7 = 1 and horse 15 gives 8 − 1 = 7. Horse 17 gives 8, because its −1
  // and +1 cancel, and horse 18 gives 9 − 1 = 8.
  if (n > 16) {
    int c = 8 - (16 - h) / 2;
    if (h > 16) c -= 1;
    if (h == 15 && n == 18) c -= 1;
    if (h == 17) c += 1;
    return c;
  }
  // Example with 10 runners: horse 6 gives q = 2, which is not below 2, so its bracket is 6. Horse
  // 8 gives q = 1, so 8 − 1 = 7, and horse 10 gives q = 0, so 8. With 8 or fewer runners q is
  // never below n − 8, so the bracket is h.
  const int q = (n - h) / 2;
  return q < n - 8 ? 8 - q : h;
}

std::string_view HorseMark(int number) {
  // Converted once, on the first call, by the initialisation of a function-local static; the
  // returned views point into this array.
  static const std::array<std::string, kMaxHorses + 1> marks = [] {
    constexpr const char* kCircled[kMaxHorses] = {"①", "②", "③", "④", "⑤", "⑥",
                                                 "⑦", "⑧", "⑨", "⑩", "⑪", "⑫",
                                                 "⑬", "⑭", "⑮", "⑯", "⑰", "⑱"};
    std::array<std::string, kMaxHorses + 1> m;
    m[0] = Utf8ToCp932Lossy("－");
    for (int i = 0; i < kMaxHorses; ++i) m[static_cast<size_t>(i) + 1] = Utf8ToCp932Lossy(kCircled[i]);
    return m;
  }();
  if (number < 1 || number > kMaxHorses) return marks[0];
  return marks[static_cast<size_t>(number)];
}

}  // namespace torvane
