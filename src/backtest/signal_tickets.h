// The tickets each signal and bet proposal of a race stands for, read from the race model exactly
// where the window shows them, and the baselines' tickets read from the second snapshot's
// popularity order.
//
// Every reader is a small function from the selected race's model (and its context) to tickets:
//   honmei, chuana, ana  a quinella ticket on every row of StringGrid11 / StringGrid13 /
//                        StringGrid12 (基本買い目 本命 / 中穴 / 穴, column 1 "%2d-%2d")
//   mr                   a quinella ticket on the MR pair (StaticText12)
//   ana_a, ana_b, ana_c  a win and a place ticket on the horse marked ◎ in StringGrid14, when
//                        StaticText13 names that signal
//   a_signal, x_signal   a win and a place ticket on the horse of ALabel / XLabel
//   chumoku1, chumoku2   a win and a place ticket on each ★ / ※ horse of StringGrid10's mark
//                        column (the marks are written only when 注目レース１ / ２ is raised)
//   tf                   a win and a place ticket on each horse of the list TFList
//   my_horse             a win and a place ticket on each horse whose "hit" column is "hit"
//   trio                 the trio tickets of StringGrid15 when it holds this race's simulation
//   fav_win              a win ticket on the second snapshot's favourite
//   fav_quinella         a quinella ticket on the second snapshot's two favourites
// A race of fewer than five horses keeps the previous race's TFList and StringGrid15 on screen:
// tf and trio do not fire there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

enum class BetType : std::uint8_t { Win, Place, Quinella, Trio };
inline constexpr int kBetTypeCount = 4;

// "win", "place", "quinella", "trio".
std::string_view BetTypeId(BetType bet);
std::optional<BetType> BetTypeFromId(std::string_view id);
// 単勝, 複勝, 馬連, 三連複 (CP932).
std::string BetTypeName(BetType bet);

// One 100-yen ticket. Horse numbers ascending; b and c are 0 where the bet has fewer horses.
struct Ticket {
  BetType bet = BetType::Win;
  std::uint8_t a = 0, b = 0, c = 0;
  friend bool operator==(const Ticket&, const Ticket&) = default;
};
Ticket WinTicket(int horse);
Ticket PlaceTicket(int horse);
Ticket QuinellaTicket(int x, int y);  // in either order
Ticket TrioTicket(int x, int y, int z);
// The program's label of the combination: "%2d" horse numbers joined by "-".
std::string TicketLabel(const Ticket& ticket);

enum class SignalId : std::uint8_t {
  Honmei,
  Chuana,
  Ana,
  Mr,
  AnaA,
  AnaB,
  AnaC,
  ASignal,
  XSignal,
  Chumoku1,
  Chumoku2,
  Tf,
  MyHorse,
  Trio,
  FavWin,
  FavQuinella
};
inline constexpr int kSignalCount = 16;
inline constexpr std::array<SignalId, kSignalCount> kAllSignals = {
    SignalId::Honmei,  SignalId::Chuana,   SignalId::Ana,      SignalId::Mr,
    SignalId::AnaA,    SignalId::AnaB,     SignalId::AnaC,     SignalId::ASignal,
    SignalId::XSignal, SignalId::Chumoku1, SignalId::Chumoku2, SignalId::Tf,
    SignalId::MyHorse, SignalId::Trio,     SignalId::FavWin,   SignalId::FavQuinella};

// The stable id ("honmei", "ana_a", "fav_win", …) and the Japanese name (CP932).
std::string_view SignalIdText(SignalId signal);
std::string SignalName(SignalId signal);
// Whether the signal is a baseline for comparison rather than one of the program's signals.
bool IsBaseline(SignalId signal);

// The tickets the signal stands for in the selected race (empty: it did not fire). The model must
// hold the race of ctx.slot as the race pipeline left it after selecting it.
std::vector<Ticket> SignalTickets(SignalId signal, const RaceModel& model, const RaceContext& ctx);

}  // namespace torvane
