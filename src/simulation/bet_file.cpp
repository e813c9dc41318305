/*
 * Builds and writes the bet file for the trio-simulation tickets shown in StringGrid15. BetTickets
 * reads the labels, BetFileLines turns them into the heading plus one line per ticket, and
 * WriteBetFile checks the selection, the tickets and the race date, creates the folder and writes
 * the lines. Every refusal or failure comes back as a BetFileResult rather than an exception.
 */
#include "simulation/bet_file.h"

#include <algorithm>
#include <system_error>

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "simulation/bet_notation.h"

namespace torvane {
namespace {

inline constexpr char kResultGrid[] = "StringGrid15";

// Race-key fields: year 1-4, month 5-6, day 7-8, venue 9-10, meeting 11-12, day number 13-14,
// race number 15-16.
long long KeyNumber(const RaceSlot& race, int pos, int len) {
  // Positions are 1-based into the race key, so (5, 2) reads the month.
  return ReadIntAt(race.RaceKey.view(), pos, len);
}
std::string_view VenueName(const RaceSlot& race) {
  // Venue code characters 9-10 are turned into the venue's name.
  return TrackName2(FieldAt(race.RaceKey.view(), 9, 2));
}

// A refusal carries only the outcome and the message; path and error stay empty.
BetFileResult Refused(BetFileOutcome outcome, std::string_view message) {
  BetFileResult r;
  r.outcome = outcome;
  r.message_cp932 = std::string(message);
  return r;
}

// The UTF-8 error is kept as it is and also converted lossily to CP932 for the message box.
BetFileResult WriteFailed(std::filesystem::path path, std::string error) {
  BetFileResult r;
  r.outcome = BetFileOutcome::WriteFailed;
  r.path = std::move(path);
  r.message_cp932 = Utf8ToCp932Lossy(error);
  r.error = std::move(error);
  return r;
}

}  // namespace

// A missing grid gives no tickets. Row 0 is the heading row and is skipped.
std::vector<std::string> BetTickets(const RaceModel& model) {
  std::vector<std::string> tickets;
  const Grid* grid = model.FindGrid(kResultGrid);
  if (grid == nullptr) return tickets;
  for (size_t row = 1; row < grid->size(); ++row) {
    std::string_view label = model.Cell(kResultGrid, row, 1);
    if (!label.empty() && !model.Cell(kResultGrid, row, 2).empty()) tickets.emplace_back(label);
  }
  return tickets;
}

std::string BetFileHeading(const RaceSlot& race) {
  std::string out(VenueName(race));
  out += " ";
  // Characters 3-4 of the race key are the year's last two digits, copied as text rather than
  // formatted.
  out += FieldAt(race.RaceKey.view(), 3, 2);
  out += CP932("年 ");
  out += Format("%2lld", KeyNumber(race, 5, 2));
  out += CP932("月 ");
  out += Format("%2lld", KeyNumber(race, 7, 2));
  out += CP932("日 ");
  out += Format("%2lld", KeyNumber(race, 11, 2));
  out += CP932("回 ");
  out += Format("%2lld", KeyNumber(race, 13, 2));
  out += CP932("日 ");
  return out;
}

std::vector<std::string> BetFileLines(const RaceSlot& race, const std::vector<std::string>& tickets,
                                      std::string_view bet_type_word) {
  std::vector<std::string> lines;
  lines.reserve(tickets.size() + 1);
  lines.push_back(BetFileHeading(race));
  // The race prefix is built once, e.g. race 5 gives " 5R " followed by the bet-type word.
  const std::string prefix = Format("%2lldR ", KeyNumber(race, 15, 2)) + std::string(bet_type_word);
  for (const std::string& label : tickets)
    lines.push_back(prefix + Format(" %02lld-%02lld-%02lld 100", ReadIntAt(label, 1, 2),
                                    ReadIntAt(label, 4, 2), ReadIntAt(label, 7, 2)));
  return lines;
}

std::string BetFileText(const RaceSlot& race, const std::vector<std::string>& tickets,
                        std::string_view bet_type_word) {
  return JoinLinesCrLf(BetFileLines(race, tickets, bet_type_word));
}

std::string BetFileName(const RaceSlot& race) {
  // Characters 3-8 of the race key give yymmdd. WriteBetFile checks that they are digits before
  // using this as a file name.
  return std::string(FieldAt(race.RaceKey.view(), 3, 6)) + ".BET";
}

std::string BetFileMessage(const RaceSlot& race, int ticket_count) {
  std::string out(FieldAt(race.RaceKey.view(), 1, 4));
  out += CP932("年");
  out += Format("%2lld", KeyNumber(race, 5, 2));
  out += CP932("月");
  out += Format("%2lld", KeyNumber(race, 7, 2));
  out += CP932("日");
  out += VenueName(race);
  out += Format("%2lldR", KeyNumber(race, 15, 2));
  out += CP932("の買い目ファイルを作成しました。[買い点数：");
  out += std::to_string(ticket_count);
  out += CP932("点]");
  return out;
}

BetFileResult WriteBetFile(const RaceModel& model, const RaceContext* selection,
                           const std::filesystem::path& app_dir) {
  if (selection == nullptr)
    return Refused(BetFileOutcome::NoRaceSelected, CP932("ﾃﾞｰﾀを読み込んでください。"));
  const std::vector<std::string> tickets = BetTickets(model);
  // Tickets left on screen by an earlier race (this race has too few runners to simulate) are
  // not this race's tickets.
  if (tickets.empty() || model.trio_result_slot != selection->slot)
    return Refused(BetFileOutcome::NoTickets, CP932("買い目が作成されていません。"));

  const RaceSlot& race = selection->race();
  // The file is named after the race key's date: one that is not six digits would name a file
  // outside the bet folder (or no file at all), so nothing is written.
  const std::string_view date = FieldAt(race.RaceKey.view(), 3, 6);
  // The size check also covers a race key too short to hold the date.
  if (date.size() != 6 || !std::all_of(date.begin(), date.end(),
                                       [](char c) { return c >= '0' && c <= '9'; }))
    return WriteFailed(app_dir / kBetFolderName,
                       "レースの日付が正しくないため、買い目ﾌｧｲﾙを作成できません。");
  // The bet-type word is read from the notation file in the application folder on every write.
  const std::vector<std::string> lines = BetFileLines(race, tickets, BetTypeWord(app_dir));

  const std::filesystem::path folder = app_dir / kBetFolderName;
  const std::filesystem::path path = folder / BetFileName(race);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder check also runs when no error was reported, so a path that exists but is not a
  // folder is rejected.
  if (ec || !std::filesystem::is_directory(folder))
    return WriteFailed(path, "買い目フォルダを作成できません：" + Utf8Path(folder) +
                                 (ec ? ": " + ec.message() : std::string(": not a folder")));
  std::string error;
  // WriteLines gets the lines, not BetFileText, and does the CR LF joining and the atomic replace
  // itself.
  if (!WriteLines(path, lines, &error))
    return WriteFailed(path, "買い目ファイルを書き込めません：" + error);

  BetFileResult r;
  r.outcome = BetFileOutcome::Written;
  r.ok = true;
  r.path = path;
  // The ticket count in the message is the number of labels written, one per line after the
  // heading.
  r.message_cp932 = BetFileMessage(race, static_cast<int>(tickets.size()));
  return r;
}

}  // namespace torvane
