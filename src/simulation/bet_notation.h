// How bet files spell the trio bet type: the notation file "FmrSRF.txt" in the application folder
// and the choices of the notation window (買い目ﾌｧｲﾙ表記設定).
//
// Betting programs that read PATBET files spell 三連複 differently; the window offers three
// spellings and stores the chosen one as the file's only line. Ticket lines use the file's first
// line when the file holds one, and "3連複" otherwise.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

inline constexpr std::string_view kNotationFileName = "FmrSRF.txt";

// The drop-down items of the notation window, in their order, CP932: "3連複", "３連複", "三連複".
const std::array<std::string_view, 3>& NotationItems();

// The default bet-type word "3連複" (CP932), also the text the drop-down shows at first.
std::string_view DefaultBetTypeWord();

// The bet-type word of ticket lines: the notation file's first line (CP932, as stored) when the
// file exists and holds at least one line, else the default word. A file that cannot be read
// counts as absent.
std::string BetTypeWord(const std::filesystem::path& app_dir);

// The item the window selects on opening: the index in NotationItems() of the item equal to the
// notation file's first line; nullopt when the file is missing or empty or no item matches.
std::optional<int> InitialNotationItem(const std::filesystem::path& app_dir);

// "設定を保存": with an item chosen (an index into NotationItems()), rewrites the notation file
// with that item as its only line. Without a valid item nothing is written and the result is
// true. A failed write leaves the old file and gives false (error, UTF-8, says why).
bool SaveNotation(const std::filesystem::path& app_dir, std::optional<int> item,
                  std::string* error = nullptr);

}  // namespace torvane
