/*
 * Reads each signal's bets out of a filled race model and race context, and names and builds bet
 * types and tickets. SignalTickets dispatches on the signal to a reader for its grid, label or
 * list. Each reader returns no tickets when that control is missing or holds nothing usable. Horse
 * numbers go through HorseOf, whose 0 every reader treats as no horse. Ticket constructors sort
 * their horses so a combination has one form, and TicketLabel writes the same "%2d" shapes the
 * readers parse.
 */
#include "backtest/signal_tickets.h"

#include <algorithm>

#include "analysis/race_signals.h"
#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr int kS2 = 2;

struct SignalText {
  std::string_view id;
  const char* name_utf8;
};
// Indexed by the SignalId's integer value, so row i must belong to the signal whose value is i. A
// new signal needs its row at that position; the ids fill the CSV ID column.
constexpr SignalText kSignalTexts[kSignalCount] = {
    {"honmei", "基本買い目 本命"}, {"chuana", "基本買い目 中穴"},
    {"ana", "基本買い目 穴"},      {"mr", "MRシグナル"},
    {"ana_a", "穴Ａシグナル"},     {"ana_b", "穴Ｂシグナル"},
    {"ana_c", "穴Ｃシグナル"},     {"a_signal", "Aシグナル"},
    {"x_signal", "Xシグナル"},     {"chumoku1", "注目レース１"},
    {"chumoku2", "注目レース２"},  {"tf", "お薦め単複馬ｼｸﾞﾅﾙ"},
    {"my_horse", "Myシグナル馬"},  {"trio", "三連複sim"},
    {"fav_win", "1番人気 単勝"},   {"fav_quinella", "1・2番人気 馬連"}};

int HorseOf(std::string_view text) {
  const long long h = ReadInt(text);
  return h >= 1 && h <= kMaxHorses ? static_cast<int>(h) : 0;
}

// A horse signal is bet as one win and one place ticket; horse 0 adds nothing.
void AddWinAndPlace(std::vector<Ticket>& out, int horse) {
  if (horse == 0) return;
  out.push_back(WinTicket(horse));
  out.push_back(PlaceTicket(horse));
}

// "%2d-%2d" (the pair labels of the basic bets and the MR signal); nullopt for anything else.
std::optional<Ticket> PairOfLabel(std::string_view label) {
  // Example: " 3-11" has size 5 and '-' at index 2, giving the quinella 3-11. A label naming the
  // same horse twice is dropped.
  if (label.size() != 5 || label[2] != '-') return std::nullopt;
  const int x = HorseOf(label.substr(0, 2)), y = HorseOf(label.substr(3, 2));
  if (x == 0 || y == 0 || x == y) return std::nullopt;
  return QuinellaTicket(x, y);
}

std::vector<Ticket> BasicBetTickets(const RaceModel& model, std::string_view grid) {
  std::vector<Ticket> out;
  const Grid* g = model.FindGrid(grid);
  if (!g) return out;
  // Row 0 is the heading and is skipped. Column 1 of each later row holds a pair label, and rows
  // that do not parse are ignored.
  for (size_t row = 1; row < g->size(); ++row)
    if (std::optional<Ticket> t = PairOfLabel(model.Cell(grid, row, 1))) out.push_back(*t);
  return out;
}

std::vector<Ticket> MrTickets(const RaceModel& model) {
  std::optional<Ticket> t = PairOfLabel(model.LabelText("StaticText12"));
  return t ? std::vector<Ticket>{*t} : std::vector<Ticket>{};
}

// The long-shot signal's message names 穴Ａ, 穴Ｂ or 穴Ｃ; its horse is the one marked ◎.
std::vector<Ticket> LongShotTickets(const RaceModel& model, std::string_view name) {
  std::vector<Ticket> out;
  const std::string_view message = model.LabelText("StaticText13");
  // The same grid serves 穴Ａ, 穴Ｂ and 穴Ｃ, so only the message's leading name decides which one
  // fired.
  if (message.substr(0, name.size()) != name) return out;
  const Grid* g = model.FindGrid("StringGrid14");
  if (!g) return out;
  // Every row marked ◎ adds its horse, so several ◎ rows give several win and place pairs.
  for (size_t row = 1; row < g->size(); ++row)
    if (model.Cell("StringGrid14", row, longshot_col::kAxisMark) == CP932("◎"))
      AddWinAndPlace(out, HorseOf(model.Cell("StringGrid14", row, longshot_col::kNumber)));
  return out;
}

// ALabel / XLabel: "%2d番".
std::vector<Ticket> LabelHorseTickets(const RaceModel& model, std::string_view label) {
  std::vector<Ticket> out;
  const std::string_view text = model.LabelText(label);
  // Only the first two bytes are read: " 5番" gives horse 5, and shorter text gives nothing.
  if (text.size() >= 2) AddWinAndPlace(out, HorseOf(text.substr(0, 2)));
  return out;
}

// The horses of the analysis table whose cell in `col` is `mark`, in horse-number order.
std::vector<int> TableHorses(const RaceModel& model, size_t col, std::string_view mark) {
  std::vector<int> horses;
  const Grid* g = model.FindGrid("StringGrid10");
  if (!g) return horses;
  for (size_t row = 1; row < g->size(); ++row)
    if (model.Cell("StringGrid10", row, col) == mark)
      if (const int h = HorseOf(model.Cell("StringGrid10", row, table_col::kNumber)))
        horses.push_back(h);
  // Sorting makes the ticket order independent of the table's row order.
  std::sort(horses.begin(), horses.end());
  return horses;
}

std::vector<Ticket> TableMarkTickets(const RaceModel& model, size_t col, std::string_view mark) {
  std::vector<Ticket> out;
  for (int h : TableHorses(model, col, mark)) AddWinAndPlace(out, h);
  return out;
}

// TFList: the heading, then one "%2d番　…" line per recommended horse (or "該当馬なし").
std::vector<Ticket> TfTickets(const RaceModel& model, const RaceContext& ctx) {
  std::vector<Ticket> out;
  if (ctx.Horses() < 5) return out;
  const auto found = model.lists.find("TFList");
  if (found == model.lists.end()) return out;
  const std::string_view ban = CP932("番");
  for (size_t i = 1; i < found->second.size(); ++i) {
    const std::string_view line = found->second[i];
    if (line.size() >= 2 + ban.size() && line.substr(2, ban.size()) == ban)
      AddWinAndPlace(out, HorseOf(line.substr(0, 2)));
  }
  return out;
}

// StringGrid15 column 1: " 3-11-14".
std::vector<Ticket> TrioTickets(const RaceModel& model, const RaceContext& ctx) {
  std::vector<Ticket> out;
  // The grid is read only when the trio result belongs to this race slot, so a result left from
  // another race is never scored. Races with fewer than five horses also give nothing.
  if (ctx.Horses() < 5 || model.trio_result_slot != ctx.slot) return out;
  const Grid* g = model.FindGrid("StringGrid15");
  if (!g) return out;
  for (size_t row = 1; row < g->size(); ++row) {
    const std::string_view label = model.Cell("StringGrid15", row, 1);
    // " 3-11-14" is 8 bytes with '-' at 2 and 5, giving horses 3, 11 and 14.
    if (label.size() != 8 || label[2] != '-' || label[5] != '-') continue;
    const int x = HorseOf(label.substr(0, 2)), y = HorseOf(label.substr(3, 2)),
              z = HorseOf(label.substr(6, 2));
    if (x != 0 && y != 0 && z != 0) out.push_back(TrioTicket(x, y, z));
  }
  return out;
}

// The horse of popularity position r in the second snapshot's win odds; 0 when none.
int Favourite(const RaceContext& ctx, int r) {
  // r counts from 1, as the callers pass 1 and 2; a number outside 1 to Horses() means no
  // favourite.
  const int h = ctx.analysis().TanNinkiJun[kS2][r];
  return h >= 1 && h <= ctx.Horses() ? h : 0;
}

}  // namespace

std::string_view BetTypeId(BetType bet) {
  switch (bet) {
    case BetType::Win:
      return "win";
    case BetType::Place:
      return "place";
    case BetType::Quinella:
      return "quinella";
    case BetType::Trio:
      return "trio";
  }
  return "";
}

// Inverse of BetTypeId over the four types; an unknown id gives nullopt.
std::optional<BetType> BetTypeFromId(std::string_view id) {
  for (BetType bet : {BetType::Win, BetType::Place, BetType::Quinella, BetType::Trio})
    if (BetTypeId(bet) == id) return bet;
  return std::nullopt;
}

std::string BetTypeName(BetType bet) {
  switch (bet) {
    case BetType::Win:
      return std::string(CP932("単勝"));
    case BetType::Place:
      return std::string(CP932("複勝"));
    case BetType::Quinella:
      return std::string(CP932("馬連"));
    case BetType::Trio:
      return std::string(CP932("三連複"));
  }
  return {};
}

Ticket WinTicket(int horse) { return {BetType::Win, static_cast<std::uint8_t>(horse), 0, 0}; }
Ticket PlaceTicket(int horse) { return {BetType::Place, static_cast<std::uint8_t>(horse), 0, 0}; }
// The smaller horse is stored first, so (11, 3) and (3, 11) make the same ticket; the third slot
// is 0.
Ticket QuinellaTicket(int x, int y) {
  return {BetType::Quinella, static_cast<std::uint8_t>(std::min(x, y)),
          static_cast<std::uint8_t>(std::max(x, y)), 0};
}
// Sorted ascending: (14, 3, 11) becomes 3-11-14.
Ticket TrioTicket(int x, int y, int z) {
  int h[3] = {x, y, z};
  std::sort(h, h + 3);
  return {BetType::Trio, static_cast<std::uint8_t>(h[0]), static_cast<std::uint8_t>(h[1]),
          static_cast<std::uint8_t>(h[2])};
}

// Writes the widths the readers parse: a quinella of 3 and 11 is " 3-11".
std::string TicketLabel(const Ticket& t) {
  switch (t.bet) {
    case BetType::Win:
    case BetType::Place:
      return Format("%2d", t.a);
    case BetType::Quinella:
      return Format("%2d-%2d", t.a, t.b);
    case BetType::Trio:
      return Format("%2d-%2d-%2d", t.a, t.b, t.c);
  }
  return {};
}

std::string_view SignalIdText(SignalId signal) { return kSignalTexts[static_cast<int>(signal)].id; }

std::string SignalName(SignalId signal) {
  return Utf8ToCp932Lossy(kSignalTexts[static_cast<int>(signal)].name_utf8);
}

// True only for the two favourite signals, whose tickets come from the odds rather than from the
// analysis controls.
bool IsBaseline(SignalId signal) {
  return signal == SignalId::FavWin || signal == SignalId::FavQuinella;
}

std::vector<Ticket> SignalTickets(SignalId signal, const RaceModel& model, const RaceContext& ctx) {
  switch (signal) {
    case SignalId::Honmei:
      return BasicBetTickets(model, "StringGrid11");
    case SignalId::Chuana:
      return BasicBetTickets(model, "StringGrid13");
    case SignalId::Ana:
      return BasicBetTickets(model, "StringGrid12");
    case SignalId::Mr:
      return MrTickets(model);
    case SignalId::AnaA:
      return LongShotTickets(model, CP932("穴Ａシグナル"));
    case SignalId::AnaB:
      return LongShotTickets(model, CP932("穴Ｂシグナル"));
    case SignalId::AnaC:
      return LongShotTickets(model, CP932("穴Ｃシグナル"));
    case SignalId::ASignal:
      return LabelHorseTickets(model, "ALabel");
    case SignalId::XSignal:
      return LabelHorseTickets(model, "XLabel");
    case SignalId::Chumoku1:
      // Both 注目レース signals read the same mark column and differ only in ★ or ※.
      return TableMarkTickets(model, table_col::kMark, CP932("★"));
    case SignalId::Chumoku2:
      return TableMarkTickets(model, table_col::kMark, CP932("※"));
    case SignalId::Tf:
      return TfTickets(model, ctx);
    case SignalId::MyHorse:
      // Rows whose hit column reads "hit" give win and place tickets.
      return TableMarkTickets(model, table_col::kHit, "hit");
    case SignalId::Trio:
      return TrioTickets(model, ctx);
    case SignalId::FavWin: {
      const int f = Favourite(ctx, 1);
      return f ? std::vector<Ticket>{WinTicket(f)} : std::vector<Ticket>{};
    }
    case SignalId::FavQuinella: {
      const int f1 = Favourite(ctx, 1), f2 = Favourite(ctx, 2);
      // Needs two distinct valid favourites; otherwise there is no ticket.
      return f1 && f2 && f1 != f2 ? std::vector<Ticket>{QuinellaTicket(f1, f2)}
                                  : std::vector<Ticket>{};
    }
  }
  return {};
}

}  // namespace torvane
