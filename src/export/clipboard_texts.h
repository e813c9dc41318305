// Clipboard texts: tab-separated tables of a race for spreadsheets (CP932, CR LF after every line).
//
// Every value comes from the day data of the chosen slot; nothing is recomputed. A missing value is
// written as the blanks of its format's width.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "racing/day_data.h"

namespace torvane {

enum class CopyKind { TanFuku, Waku, Umaren, Wide, Umatan, SRF, Shutuba, ShutubaAll, Indicators };

struct CopyKindInfo {
  CopyKind kind;
  std::string_view cli_name;  // "tanfuku", …
  std::string_view button;    // button caption (UTF-8), e.g. "単複オッズ"
};
// The nine kinds in the order of the copy window's buttons.
const std::vector<CopyKindInfo>& CopyKinds();
std::optional<CopyKind> CopyKindFromName(std::string_view cli_name);

// The copy of a kind for slot n. day_text is the day list's entry (D), race_text the race list's
// entry of the slot (R); both CP932.
std::string CopyText(const DayData& day, int slot, CopyKind kind, std::string_view day_text,
                     std::string_view race_text);

// The confirmation line of the copy window after a copy (CP932).
std::string CopyConfirmation(CopyKind kind, std::string_view day_text, std::string_view race_text);

// The usage hint of the copy window after a copy (CP932).
std::string_view CopyUsageHint();

// The grid text of the context-menu copy: the race heading followed by the race number "%2dR",
// then every row, cells joined by TAB.
std::string GridCopyText(std::string_view race_heading, std::string_view race_key,
                         const std::vector<std::vector<std::string>>& rows);

}  // namespace torvane
