#include "acquire/odds_timing.h"

#include <algorithm>
#include <utility>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"

namespace torvane {
namespace {

constexpr char kEarlyCard = '1';

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Sets a flag for the length of a scope, also when it is left by an exception.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

std::vector<DueRace> DueRaces(const DayData& day, std::string_view now_hhmm,
                              const DoneFlags& done) {
  std::vector<DueRace> due;
  const std::string_view now = TrimBlanks(now_hhmm);
  if (now.empty()) return due;
  for (int s = 0; s < kSlotCount; ++s) {
    const RaceSlot& slot = day.Slots[s];
    const bool first = TrimBlanks(slot.GetTime1.view()) == now;
    const bool second = TrimBlanks(slot.GetTime2.view()) == now;
    if ((first && !done.first[s]) || (second && !done.second[s]))
      due.push_back({s, first ? 1 : 2, SlotRaceKey(day, s)});
  }
  return due;
}

void MarkStarted(DoneFlags& done, std::span<const DueRace> due) {
  for (const DueRace& race : due) {
    if (race.slot < 0 || race.slot >= kSlotCount) continue;
    (race.snapshot == 1 ? done.first : done.second)[static_cast<size_t>(race.slot)] = true;
  }
}

bool CardsAreFinal(const DayData& day) {
  for (int n = 0; n < kSlotCount; ++n) {
    if (day.RawRA[n].bytes[head::kDataCategory - 1] == kEarlyCard) return false;
    for (int h = 1; h <= kMaxHorses; ++h)
      if (day.RawSE[n][h].bytes[head::kDataCategory - 1] == kEarlyCard) return false;
  }
  return true;
}

std::optional<int> DaysSinceDayEntry(std::string_view day_entry, const JapanTime& today) {
  const std::string_view year = FieldAt(day_entry, 1, 4), month = FieldAt(day_entry, 7, 2),
                         day = FieldAt(day_entry, 11, 2);
  if (year.size() != 4 || !AllDigits(year) || month.size() != 2 || !AllDigits(month) ||
      day.size() != 2 || !AllDigits(day))
    return std::nullopt;
  const JapanTime loaded{static_cast<int>(ReadInt(year)), static_cast<int>(ReadInt(month)),
                         static_cast<int>(ReadInt(day)), 0, 0, 0};
  if (loaded.month < 1 || loaded.month > 12 || loaded.day < 1 || loaded.day > 31) return std::nullopt;
  // A date such as 02/30 comes back as another day.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(loaded)) != loaded) return std::nullopt;
  const JapanTime midnight{today.year, today.month, today.day, 0, 0, 0};
  return static_cast<int>((ToUnixSeconds(midnight) - ToUnixSeconds(loaded)) / 86400);
}

OddsAcquisition::OddsAcquisition(JvLink& link, const Clock& clock, ErrorLog& error_log,
                                 DayReloadGate& gate, OddsCommandView& view,
                                 std::function<LoadedDayInfo()> loaded_day)
    : link_(link),
      clock_(clock),
      error_log_(error_log),
      gate_(gate),
      view_(view),
      loaded_day_(std::move(loaded_day)) {}

bool OddsAcquisition::RefuseStaleCards(const DayData& day) {
  if (CardsAreFinal(day)) return false;
  view_.Beep();
  view_.Message(CP932("出走表データが最新でありません。JVデータ取得ボタンよりデータを取得してから"
                      "オッズを取得してください。"));
  view_.AutoCheck(false);
  return true;
}

bool OddsAcquisition::ManualFetchAllowed() {
  const LoadedDayInfo info = loaded_day_();
  if (!info.day || info.day_entry.empty()) {
    view_.Beep();
    view_.Message(CP932("ﾃﾞｰﾀを読み込んでください。"));
    return false;
  }
  const std::optional<int> days = DaysSinceDayEntry(info.day_entry, clock_.Now());
  if (!days || *days < 0 || *days > 7) {
    view_.Beep();
    view_.Message(CP932("本日または直近日のﾃﾞｰﾀを読み込んでください。"));
    return false;
  }
  return !RefuseStaleCards(*info.day);
}

bool OddsAcquisition::SetAutomatic(bool checked) {
  if (!checked) {
    // Switching off always stops the timer, whatever day is loaded now.
    automatic_ = false;
    held_minutes_.clear();
    view_.AutoCheck(false);
    view_.OddsTimer(false);
    view_.ManualButtonEnabled(true);
    return false;
  }
  const LoadedDayInfo info = loaded_day_();
  auto refuse = [&](std::string_view message) {
    view_.Beep();
    view_.Message(message);
    view_.AutoCheck(false);
    return false;
  };
  if (!info.day || info.day_entry.empty()) return refuse(CP932("ﾃﾞｰﾀを読み込んでください。"));
  if (info.day_entry != FormatDayEntry(clock_.Now()))
    return refuse(CP932("本日のﾃﾞｰﾀを読み込んでください。"));
  if (RefuseStaleCards(*info.day)) return false;
  done_.Clear();
  held_minutes_.clear();
  automatic_ = true;
  view_.AutoCheck(true);
  view_.OddsTimer(true);
  view_.ManualButtonEnabled(false);
  return true;
}

void OddsAcquisition::Tick() {
  if (!automatic_) return;
  const LoadedDayInfo info = loaded_day_();
  const JapanTime now = clock_.Now();
  // Only today's day is acquired automatically: a tick after the user switched to another day,
  // or after midnight, would otherwise fetch that day's races at their planned minutes.
  if (!info.day || info.day_entry.empty() || info.day_entry != FormatDayEntry(now)) return;
  const std::string minute = FormatHhnn(now);
  if (busy_ || gate_.loading()) {
    if (std::find(held_minutes_.begin(), held_minutes_.end(), minute) == held_minutes_.end())
      held_minutes_.push_back(minute);
    if (gate_.loading() && !held_waiting_) {
      held_waiting_ = true;
      gate_.WhenIdle([this] {
        held_waiting_ = false;
        RunHeldMinutes();
      });
    }
    return;
  }
  CheckMinute(minute);
}

void OddsAcquisition::CheckMinute(const std::string& now_hhmm) {
  held_minutes_.push_back(now_hhmm);
  RunHeldMinutes();
}

void OddsAcquisition::RunHeldMinutes() {
  while (!held_minutes_.empty() && !busy_ && !gate_.loading()) {
    const std::vector<std::string> minutes = std::exchange(held_minutes_, {});
    if (!automatic_) return;
    const LoadedDayInfo info = loaded_day_();
    if (!info.day || info.day_entry.empty() || info.day_entry != FormatDayEntry(clock_.Now()))
      return;
    due_race_keys_.clear();
    for (const std::string& minute : minutes) {
      const std::vector<DueRace> due = DueRaces(*info.day, minute, done_);
      MarkStarted(done_, due);
      for (const DueRace& race : due) due_race_keys_.push_back(race.race_key);
    }
    if (due_race_keys_.empty()) continue;
    fetch_race_keys_ = due_race_keys_;
    RunBatch(info, fetch_race_keys_);
  }
}

void OddsAcquisition::RunBatch(const LoadedDayInfo& info, const std::vector<std::string>& keys) {
  {
    FlagScope busy(busy_);
    const OddsTargetDay target = OddsTargetOf(*info.day, info.data_dir);
    RunOddsBatch(link_, target, keys, error_log_, clock_, view_);
  }
  // After the last key: the new snapshots into the day data.
  gate_.RequestReload();
}

void OddsAcquisition::QuickOdds() {
  if (busy_) return;  // a fetch is running: one JV-Link cycle at a time
  const LoadedDayInfo info = loaded_day_();
  if (!info.day || info.day_entry.empty() || info.current_slot < 0 ||
      info.current_slot >= kSlotCount)
    return;
  const std::string key = SlotRaceKey(*info.day, info.current_slot);
  if (IsBlank(key)) return;
  {
    FlagScope busy(busy_);
    const OddsTargetDay target = OddsTargetOf(*info.day, info.data_dir);
    FetchQuickOdds(link_, target, key, error_log_, clock_, view_);
  }
  gate_.RequestReload();
  RunHeldMinutes();
}

TimeSettingsForm ClampTimeSettings(TimeSettingsForm form) {
  form.first_hour = std::clamp(form.first_hour, 9, 10);
  form.first_minute = std::clamp(form.first_minute, 0, 59);
  form.second_minutes = std::clamp(form.second_minutes, 1, 60);
  form.results_interval = std::clamp(form.results_interval, 5, 59);
  return form;
}

TimeSettingsForm ReadTimeSettings(const SettingsFile& settings) {
  const std::string first = Format("%4d", Read(settings, kTimeFirst));
  TimeSettingsForm form;
  form.first_hour = static_cast<int>(ReadInt(FieldAt(first, 1, 2)));
  form.first_minute = static_cast<int>(ReadInt(FieldAt(first, 3, 2)));
  form.second_minutes = Read(settings, kTimeSecond);
  form.results_interval = Read(settings, kTimeAutoRdataGet);
  return ClampTimeSettings(form);
}

bool WriteTimeSettings(SettingsFile& settings, const TimeSettingsForm& form, std::string* error) {
  const TimeSettingsForm f = ClampTimeSettings(form);
  return Write(settings, kTimeFirst, f.first_hour * 100 + f.first_minute, error) &&
         Write(settings, kTimeSecond, f.second_minutes, error) &&
         Write(settings, kTimeAutoRdataGet, f.results_interval, error);
}

}  // namespace torvane
