// The vote-share tab (得票率): the win, quinella and bracket vote shares and the two indicators
// (単連度合値, 軸馬適正値) of both snapshots side by side with their difference, in horse-number
// order and in popularity order. Everything is read from the race's analysis record; only the
// differences are computed here.
#include "views/vote_share_views.h"

#include <charconv>
#include <string_view>

#include "racing/bytes.h"
#include "views/grid_styles.h"

namespace torvane {
namespace {

constexpr size_t kHorseRows = kMaxHorses;
constexpr size_t kBracketRows = kMaxBrackets;

// value formatted "%5.1f" into out.
void PutValue(std::string& out, double value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  if (ec != std::errc()) {
    out = Format("%5.1f", value);
    return;
  }
  const size_t n = static_cast<size_t>(end - buf);
  out.assign(n < 5 ? 5 - n : 0, ' ');
  out.append(buf, n);
}

// number formatted "%2d" into out (horse and bracket numbers, 1..18).
void PutNumber(std::string& out, int number) {
  char buf[2] = {number < 10 ? ' ' : static_cast<char>('0' + number / 10),
                 static_cast<char>('0' + number % 10)};
  out.assign(buf, 2);
}

using Texts = std::vector<std::string>;

// The three columns "１回目", "２回目", "１回目－２回目" of one row.
struct Columns {
  Texts& first;
  Texts& second;
  Texts& difference;
};

Columns ColumnsNamed(RaceModel& model, const char* first, const char* second,
                     const char* difference, size_t rows) {
  Columns c{model.Family(first, rows), model.Family(second, rows), model.Family(difference, rows)};
  for (Texts* t : {&c.first, &c.second, &c.difference})
    for (auto& text : *t) text.clear();
  return c;
}

// A share of both snapshots: each shown when it is not negative, the difference when both are.
void PutShares(Columns& cols, size_t row, double first, double second) {
  if (first >= 0) PutValue(cols.first[row], first);
  if (second >= 0) PutValue(cols.second[row], second);
  if (first >= 0 && second >= 0) PutValue(cols.difference[row], first - second);
}

// A popularity list of one snapshot: row r shows the number and its share.
struct Ranking {
  Texts& numbers;
  Texts& shares;
};

Ranking RankingNamed(RaceModel& model, const char* numbers, const char* shares, size_t rows) {
  Ranking r{model.Family(numbers, rows), model.Family(shares, rows)};
  for (auto& t : r.numbers) t.clear();
  for (auto& t : r.shares) t.clear();
  return r;
}

// Row `rank` (from 1) shows the number and the share; false when the rank has no row.
bool PutRanked(Ranking& list, int rank, int number, double share) {
  if (rank < 1 || static_cast<size_t>(rank) > list.numbers.size()) return false;
  PutNumber(list.numbers[static_cast<size_t>(rank - 1)], number);
  PutValue(list.shares[static_cast<size_t>(rank - 1)], share);
  return true;
}

}  // namespace

void FillVoteShareTab(RaceModel& model, const RaceContext& ctx) {
  const RaceAnalysis& a = ctx.analysis();
  const int h_count = ctx.Horses();

  Columns tan = ColumnsNamed(model, "Tokuhyo1T", "Tokuhyo2T", "TokuhyoSaT", kHorseRows);
  Columns umaren = ColumnsNamed(model, "Tokuhyo1U", "Tokuhyo2U", "TokuhyoSaU", kHorseRows);
  Columns rendo = ColumnsNamed(model, "Tanrendoai1_", "Tanrendoai2_", "TanrendoaiSa_", kHorseRows);
  Columns jiku = ColumnsNamed(model, "JikuumaTekisei1_", "JikuumaTekisei2_", "JikuumaTekiseiSa_",
                              kHorseRows);
  Columns waku = ColumnsNamed(model, "Tokuhyo1Wak", "Tokuhyo2Wak", "TokuhyoWakSa", kBracketRows);
  // Popularity order per snapshot (index s - 1).
  Ranking tan_rank[kSnapshots] = {RankingNamed(model, "TokTan1j_", "TokTan1_", kHorseRows),
                                  RankingNamed(model, "TokTan2j_", "TokTan2_", kHorseRows)};
  Ranking ren_rank[kSnapshots] = {RankingNamed(model, "TokRen1j_", "TokRen1_", kHorseRows),
                                  RankingNamed(model, "TokRen2j_", "TokRen2_", kHorseRows)};
  Ranking waku_rank[kSnapshots] = {RankingNamed(model, "TokWak1j_", "TokWak1_", kBracketRows),
                                   RankingNamed(model, "TokWak2j_", "TokWak2_", kBracketRows)};
  // The bracket-number columns of the popularity page: the pale information background, and the
  // bracket's own colour on each row that shows a bracket.
  std::vector<std::optional<Color>>* waku_tints[kSnapshots] = {
      &model.FamilyColors("TokWak1j_", kBracketRows), &model.FamilyColors("TokWak2j_", kBracketRows)};
  for (auto* tints : waku_tints)
    for (auto& tint : *tints) tint = Color::InfoBackground();

  for (int h = 1; h <= h_count; ++h) {
    const size_t row = static_cast<size_t>(h - 1);
    const double tan1 = a.TanTokuhyo[1][h];
    const double tan2 = a.TanTokuhyo[2][h];
    PutShares(tan, row, tan1, tan2);
    PutShares(umaren, row, a.UmarenTokuhyo[1][h], a.UmarenTokuhyo[2][h]);

    // 単連度合値: shown with the win share; 10000 marks a value that was never computed.
    const double rendo1 = a.Tanrendoai[1][h];
    const double rendo2 = a.Tanrendoai[2][h];
    const bool has_rendo1 = tan1 >= 0 && rendo1 < kNoTanrendoai;
    const bool has_rendo2 = tan2 >= 0 && rendo2 < kNoTanrendoai;
    if (has_rendo1) PutValue(rendo.first[row], rendo1);
    if (has_rendo2) PutValue(rendo.second[row], rendo2);
    if (has_rendo1 && has_rendo2) PutValue(rendo.difference[row], rendo1 - rendo2);

    // 軸馬適正値: shown with the win share even when it is the stored -1.0 (no place odds); the
    // difference only from two computed values.
    const double jiku1 = a.JikuumaTekisei[1][h];
    const double jiku2 = a.JikuumaTekisei[2][h];
    if (tan1 >= 0) PutValue(jiku.first[row], jiku1);
    if (tan2 >= 0) PutValue(jiku.second[row], jiku2);
    if (tan1 >= 0 && tan2 >= 0 && jiku1 > 0 && jiku2 > 0)
      PutValue(jiku.difference[row], jiku1 - jiku2);

    for (int s = 1; s <= kSnapshots; ++s) {
      PutRanked(tan_rank[s - 1], a.TanNinki[s][h], h, a.TanTokuhyo[s][h]);
      PutRanked(ren_rank[s - 1], a.UmarenTokuhyoNinki[s][h], h, a.UmarenTokuhyo[s][h]);
    }
  }

  for (int w = 1; w <= kMaxBrackets; ++w) {
    PutShares(waku, static_cast<size_t>(w - 1), a.WakuTokuhyo[1][w], a.WakuTokuhyo[2][w]);
    for (int s = 1; s <= kSnapshots; ++s) {
      const int rank = a.WakuTokuhyoNinki[s][w];
      if (PutRanked(waku_rank[s - 1], rank, w, a.WakuTokuhyo[s][w]))
        (*waku_tints[s - 1])[static_cast<size_t>(rank - 1)] = BracketBackground(w);
    }
  }
}

}  // namespace torvane
