// The colour tables every grid shares and the hit tests of proposed bets against the payoff
// record of the race.
#include "views/grid_styles.h"

#include "racing/bytes.h"
#include "racing/records.h"

namespace torvane {

namespace {

struct BracketColors {
  Color background;
  Color text;
};

constexpr BracketColors kBrackets[9] = {
    {},
    {colors::kWhite, colors::kBlack},   {colors::kGrey, colors::kWhite},
    {colors::kRed, colors::kWhite},     {colors::kBlue, colors::kWhite},
    {colors::kYellow, colors::kBlack},  {colors::kLime, colors::kWhite},
    {colors::kOrange, colors::kWhite},  {colors::kPink, colors::kWhite},
};

// A horse or bracket number of a payoff entry written "%2d" into out[0..1]; false when the field
// holds no number from 1 to 99 (the entry has no combination and matches nothing).
bool PutNumber(char* out, std::string_view digits) {
  const long long n = ReadInt(digits);
  if (n < 1 || n > 99) return false;
  out[0] = n >= 10 ? static_cast<char>('0' + n / 10) : ' ';
  out[1] = static_cast<char>('0' + n % 10);
  return true;
}

// Entry k (0-based) of a payoff block: its combination field.
std::string_view Combination(std::string_view raw_hr, const PayoffLayout& l, int k) {
  return FieldAt(raw_hr, l.combination + l.step * k, l.combination_len);
}

// Whether the cell equals the pair label of one entry of a payoff block, each number written
// "%2d" and joined by "-" (" 1- 2", "12-15"), the form in which the basic bets are written. An
// entry without a combination (blank or zero numbers) matches nothing.
bool MatchesPairs(std::string_view cell, std::string_view raw_hr, const PayoffLayout& l,
                  int digits) {
  for (int k = 0; k < l.entries; ++k) {
    const std::string_view c = Combination(raw_hr, l, k);
    char label[5] = {' ', ' ', '-', ' ', ' '};
    if (PutNumber(label, FieldAt(c, 1, digits)) &&
        PutNumber(label + 3, FieldAt(c, 1 + digits, digits)) && cell == std::string_view(label, 5))
      return true;
  }
  return false;
}

}  // namespace

std::optional<Color> BracketBackground(int w) {
  if (w < 1 || w > 8) return std::nullopt;
  return kBrackets[w].background;
}

std::optional<Color> BracketTextColor(int w) {
  if (w < 1 || w > 8) return std::nullopt;
  return kBrackets[w].text;
}

std::optional<Color> RankColor(int value) {
  if (value < 1) return std::nullopt;
  if (value == 1) return colors::kRed;
  if (value <= 3) return colors::kBlue;
  return colors::kBlack;
}

BetHit BasicBetHit(std::string_view cell, std::string_view raw_hr, int registered_horses) {
  if (cell.size() != 5) return BetHit::None;  // every label that can match has five bytes
  // Small fields: every horse is its own bracket and the bracket quinella is the pair bet.
  if (registered_horses <= 4)
    return MatchesPairs(cell, raw_hr, hr::kWaku, 1) ? BetHit::Red : BetHit::None;
  if (MatchesPairs(cell, raw_hr, hr::kUmaren, 2)) return BetHit::Red;
  if (MatchesPairs(cell, raw_hr, hr::kWide, 2)) return BetHit::Pink;
  return BetHit::None;
}

bool TrioResultHit(std::string_view cell, std::string_view raw_hr) {
  if (cell.size() != 8 || IsBlank(cell)) return false;
  const PayoffLayout& l = hr::kSRF;
  for (int k = 0; k < l.entries; ++k) {
    const std::string_view c = Combination(raw_hr, l, k);
    char label[8] = {' ', ' ', '-', ' ', ' ', '-', ' ', ' '};
    if (PutNumber(label, FieldAt(c, 1, 2)) && PutNumber(label + 3, FieldAt(c, 3, 2)) &&
        PutNumber(label + 6, FieldAt(c, 5, 2)) && cell == std::string_view(label, 8))
      return true;
  }
  return false;
}

}  // namespace torvane
