// The bet file (買い目ﾌｧｲﾙ) of the trio simulation's tickets, in the PATBET form.
//
// One file per meeting day, AppDir/"kaime"/yymmdd.BET, CP932 with CR LF: a heading line (venue,
// year, month, day, meeting number, day number) and one line per ticket of the simulation result
// (StringGrid15), in its order: " 5R 3連複 01-02-15 100". Writing the tickets of another race of
// the same day replaces the file. The bet-type word comes from the notation file
// (simulation/bet_notation.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/race_context.h"
#include "analysis/race_model.h"

namespace torvane {

inline constexpr std::string_view kBetFolderName = "kaime";

enum class BetFileOutcome {
  Written,         // the file was saved; message_cp932 is the confirmation
  NoRaceSelected,  // "ﾃﾞｰﾀを読み込んでください。"
  NoTickets,       // "買い目が作成されていません。"
  WriteFailed,     // the folder or the file could not be written; error says why
};

struct BetFileResult {
  BetFileOutcome outcome = BetFileOutcome::NoRaceSelected;
  bool ok = false;             // outcome == Written
  std::string message_cp932;   // the message box text (for WriteFailed: the error, CP932)
  std::filesystem::path path;  // the bet file (written, or the one that could not be)
  std::string error;           // UTF-8; WriteFailed only
};

// The ticket labels (" 1- 2-15") of the simulation result: the body rows of StringGrid15 whose
// label and odds cells are both non-empty, in row order.
std::vector<std::string> BetTickets(const RaceModel& model);

// "函館 15年  6月  7日  3回  4日 ": venue name, year's last two digits, month, day, meeting number
// and day number of the race key, the numbers "%2d".
std::string BetFileHeading(const RaceSlot& race);

// The file's lines: the heading, then per ticket "%2d" race number, "R ", word, " ", the three
// horse numbers "%02d" joined by "-", " 100".
std::vector<std::string> BetFileLines(const RaceSlot& race, const std::vector<std::string>& tickets,
                                      std::string_view bet_type_word);

// BetFileLines joined with CR LF (the file's bytes).
std::string BetFileText(const RaceSlot& race, const std::vector<std::string>& tickets,
                        std::string_view bet_type_word);

// "yymmdd.BET" of the race's day (ASCII).
std::string BetFileName(const RaceSlot& race);

// "2015年 6月 7日函館11Rの買い目ファイルを作成しました。[買い点数：50点]" (CP932).
std::string BetFileMessage(const RaceSlot& race, int ticket_count);

// The bet-file command (買い目ﾌｧｲﾙ). selection: the loaded day and the selected race, or null
// when no day is loaded or no race is selected. Creates AppDir/"kaime" when missing and writes
// the file atomically; every failure leaves existing files as they were.
BetFileResult WriteBetFile(const RaceModel& model, const RaceContext* selection,
                           const std::filesystem::path& app_dir);
inline BetFileResult WriteBetFile(const RaceModel& model, const RaceContext& selection,
                                  const std::filesystem::path& app_dir) {
  return WriteBetFile(model, &selection, app_dir);
}

}  // namespace torvane
