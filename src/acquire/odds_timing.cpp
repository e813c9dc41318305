/*
 * Decides which planned odds snapshots are due and drives their fetching. Pure helpers parse
 * "hhmm" minutes, pick the due races from the loaded day and its done flags, and test card
 * finality and day age; OddsAcquisition ties them to the view, clock, gate and JV-Link.
 * SetAutomatic, Tick, ManualFetchAllowed and QuickOdds are the entry points, and Tick and
 * QuickOdds lead into LookAtPlannedMinutes, which runs a batch or series polls and repeats while
 * more comes due. busy_, set through FlagScope, keeps one fetch at a time, and look_pending_
 * carries a tick that could not run yet. done_, last_fetch_ and budget_ are reset only when
 * automatic acquisition is switched on.
 */
#include "acquire/odds_timing.h"

#include <algorithm>
#include <utility>

#include "acquire/jv_result_text.h"
#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "shell/settings_keys.h"

namespace torvane {
namespace {

// Compared with the data category byte of the RA and SE records in CardsAreFinal.
constexpr char kEarlyCard = '1';

// Sets a flag for the length of a scope, also when it is left by an exception.
class FlagScope {
 public:
  // Holds a reference, so the caller's bool must outlive the scope; two nested scopes on one flag
  // would clear it when the inner one ends.
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Minutes after midnight, e.g. 14:35 gives 875.
int MinuteOf(const JapanTime& t) { return t.hour * 60 + t.minute; }

// Inverse of MinuteOf for display: 875 gives "14:35".
std::string HourMinuteText(int minute) { return Format("%02d:%02d", minute / 60, minute % 60); }

// "<track><race>R 1回目ｵｯｽﾞ" or "... 2回目ｵｯｽﾞ" (CP932).
std::string SnapshotName(const DueRace& race) {
  return TrackAndRace(race.race_key) + "R " +
         std::string(race.snapshot == 1 ? CP932("1回目ｵｯｽﾞ") : CP932("2回目ｵｯｽﾞ"));
}

}  // namespace

// Trims, then requires exactly four digits: " 0940 " gives 580, while "940", "2400" and "0960"
// give nullopt.
std::optional<int> MinuteOfDay(std::string_view hhmm) {
  const std::string_view t = TrimBlanks(hhmm);
  if (t.size() != 4 || !AllDigits(t)) return std::nullopt;
  const int hour = static_cast<int>(ReadInt(t.substr(0, 2)));
  const int minute = static_cast<int>(ReadInt(t.substr(2, 2)));
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

std::vector<DueRace> DueRaces(const DayData& day, int from, int to, const DoneFlags& done) {
  std::vector<DueRace> due;
  for (int s = 0; s < kSlotCount; ++s) {
    const RaceSlot& slot = day.Slots[s];
    // The post minute is parsed once per slot and shared by both snapshots; an unparsable post
    // becomes -1, which RaceStarted treats as not started.
    const std::optional<int> post = MinuteOfDay(FieldAt(day.RawRA[s], ra::kPostTime, ra::kPostTimeLen));
    for (int snapshot : {1, 2}) {
      const bool started = snapshot == 1 ? done.first[s] : done.second[s];
      const std::optional<int> planned =
          MinuteOfDay(snapshot == 1 ? slot.GetTime1.view() : slot.GetTime2.view());
      // Skipped when already started, when the planned time does not parse, or when it lies
      // outside from..to inclusive; with from 570 and to 585, a GetTime1 of 0940 (580) is due and
      // one of 0950 (590) is not yet.
      if (started || !planned || *planned < from || *planned > to) continue;
      due.push_back({s, snapshot, SlotRaceKey(day, s), *planned, post.value_or(-1)});
    }
  }
  // stable_sort keeps the insertion order for equal minutes (ascending slot, and snapshot 1 before
  // 2 within a slot); a plain sort could reorder them.
  std::stable_sort(due.begin(), due.end(), [](const DueRace& a, const DueRace& b) {
    return a.planned < b.planned;
  });
  return due;
}

void MarkStarted(DoneFlags& done, std::span<const DueRace> due) {
  for (const DueRace& race : due) {
    // Out-of-range slots are ignored rather than indexing past the arrays.
    if (race.slot < 0 || race.slot >= kSlotCount) continue;
    (race.snapshot == 1 ? done.first : done.second)[static_cast<size_t>(race.slot)] = true;
  }
}

bool CardsAreFinal(const DayData& day) {
  for (int n = 0; n < kSlotCount; ++n) {
    // kDataCategory is a 1-based position, hence the -1 to index the bytes.
    if (day.RawRA[n].bytes[head::kDataCategory - 1] == kEarlyCard) return false;
    // The SE records are indexed from 1 to kMaxHorses per slot; index 0 is not examined.
    for (int h = 1; h <= kMaxHorses; ++h)
      if (day.RawSE[n][h].bytes[head::kDataCategory - 1] == kEarlyCard) return false;
  }
  return true;
}

std::optional<int> DaysSinceDayEntry(std::string_view day_entry, const JapanTime& today) {
  // FieldAt positions are 1-based: year at 1-4, month at 7-8, day at 11-12, skipping the
  // separators between them.
  const std::string_view year = FieldAt(day_entry, 1, 4), month = FieldAt(day_entry, 7, 2),
                         day = FieldAt(day_entry, 11, 2);
  if (year.size() != 4 || !AllDigits(year) || month.size() != 2 || !AllDigits(month) ||
      day.size() != 2 || !AllDigits(day))
    return std::nullopt;
  const JapanTime loaded{static_cast<int>(ReadInt(year)), static_cast<int>(ReadInt(month)),
                         static_cast<int>(ReadInt(day)), 0, 0, 0};
  // Plain range checks come first, so impossible months and days are refused before the round
  // trip.
  if (loaded.month < 1 || loaded.month > 12 || loaded.day < 1 || loaded.day > 31) return std::nullopt;
  // A date such as 02/30 comes back as another day.
  if (JapanTimeFromUnixSeconds(ToUnixSeconds(loaded)) != loaded) return std::nullopt;
  // Both sides are taken at midnight, so the difference is whole days: an entry three days before
  // today gives 3, one dated tomorrow gives -1.
  const JapanTime midnight{today.year, today.month, today.day, 0, 0, 0};
  return static_cast<int>((ToUnixSeconds(midnight) - ToUnixSeconds(loaded)) / 86400);
}

OddsAcquisition::OddsAcquisition(JvLink& link, const Clock& clock, ErrorLog& error_log,
                                 DayReloadGate& gate, OddsCommandView& view,
                                 std::function<LoadedDayInfo()> loaded_day,
                                 OddsCapture* capture)
    : link_(link),
      clock_(clock),
      error_log_(error_log),
      gate_(gate),
      view_(view),
      loaded_day_(std::move(loaded_day)),
      capture_(capture) {
  // -1 marks a slot with no snapshot or series poll yet; SetAutomatic refills it at each
  // switch-on.
  last_fetch_.fill(-1);
}

bool OddsAcquisition::RefuseStaleCards(const DayData& day) {
  // Returns true when it refused; the refusal also unticks the automatic box, on the manual path
  // too.
  if (CardsAreFinal(day)) return false;
  view_.Beep();
  view_.Message(CP932("出走表データが最新でありません。JVデータ取得ボタンよりデータを取得してから"
                      "オッズを取得してください。"));
  view_.AutoCheck(false);
  return true;
}

bool OddsAcquisition::ManualFetchAllowed() {
  const LoadedDayInfo info = loaded_day_();
  // A missing day pointer and an empty day entry both count as nothing loaded.
  if (!info.day || info.day_entry.empty()) {
    view_.Beep();
    view_.Message(CP932("ﾃﾞｰﾀを読み込んでください。"));
    return false;
  }
  const std::optional<int> days = DaysSinceDayEntry(info.day_entry, clock_.Now());
  // Accepts 0 (today) to 7 days back; a future entry gives a negative count and an unparsable one
  // nullopt, and both are refused.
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
    look_pending_ = false;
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
  // Automatic mode needs the exact text of today's entry, stricter than the manual command's
  // seven-day window.
  if (info.day_entry != FormatDayEntry(clock_.Now()))
    return refuse(CP932("本日のﾃﾞｰﾀを読み込んでください。"));
  if (RefuseStaleCards(*info.day)) return false;
  // The session state is reset, so done flags, budget, failure report and counters from an earlier
  // run do not carry over.
  done_.Clear();
  last_fetch_.fill(-1);
  budget_ = CycleBudget{};
  series_link_failure_reported_ = false;
  series_polls_ = 0;
  series_added_ = 0;
  look_pending_ = false;
  // Planned minutes before this one are not looked at, since DueRaces starts from since_minute_.
  since_minute_ = MinuteOf(clock_.Now());
  automatic_ = true;
  view_.AutoCheck(true);
  view_.OddsTimer(true);
  view_.ManualButtonEnabled(false);
  return true;
}

void OddsAcquisition::Tick() {
  if (!automatic_) return;
  const LoadedDayInfo info = loaded_day_();
  // Only today's day is acquired automatically: a tick after the user switched to another day,
  // or after midnight, would otherwise fetch that day's races at their planned minutes.
  if (!info.day || info.day_entry.empty() || info.day_entry != FormatDayEntry(clock_.Now())) return;
  // Set before the gate check, so a look blocked by a load or a running fetch is still owed.
  look_pending_ = true;
  // look_waiting_ lets only one WhenIdle callback be queued, however many ticks arrive during one
  // load.
  if (gate_.loading() && !look_waiting_) {
    look_waiting_ = true;
    gate_.WhenIdle([this] {
      look_waiting_ = false;
      LookAtPlannedMinutes();
    });
  }
  // Returns at once while the gate loads or busy_ is set; the pending flag then waits for the idle
  // callback, the running loop, or QuickOdds' closing look.
  LookAtPlannedMinutes();
}

void OddsAcquisition::LookAtPlannedMinutes() {
  // Each pass clears look_pending_ first; the loop repeats only when a batch or an interrupted
  // series poll sets it again, and stops while the gate loads.
  while (look_pending_ && !busy_ && !gate_.loading()) {
    look_pending_ = false;
    // Rechecked each pass because the window's messages, run during series polls, may switch the
    // mode off or change the loaded day.
    if (!automatic_) return;
    const LoadedDayInfo info = loaded_day_();
    const JapanTime now = clock_.Now();
    if (!info.day || info.day_entry.empty() || info.day_entry != FormatDayEntry(now)) return;
    // The window runs from since_minute_ to now, so a minute missed between ticks is still picked
    // up; done_ limits each snapshot to one attempt.
    std::vector<DueRace> due = DueRaces(*info.day, since_minute_, MinuteOf(now), done_);
    // Marked before started races are removed, so a missed snapshot is reported once and not again
    // at later looks.
    MarkStarted(done_, due);
    // Those whose race has started are missed; the rest make the batch.
    std::erase_if(due, [&](const DueRace& race) { return RaceStarted(race); });
    if (due.empty()) {
      // Nothing planned is due: the series polls may use what the minute's budget has left.
      if (series_capture_ && PollSeries(info)) look_pending_ = true;
      continue;
    }
    // The look's minute is passed so NoteIfLate can tell on-time races (planned at or after it)
    // from late ones.
    RunBatch(info, due, MinuteOf(now));
    // The batch took its time: what came due meanwhile is looked at at once.
    look_pending_ = true;
  }
}

bool OddsAcquisition::RaceStarted(const DueRace& race) {
  // Otherwise started from the post minute on: planned 580 with post 600 is missed at 600 or
  // later.
  if (race.post < 0 || MinuteOf(clock_.Now()) < race.post) return false;
  const std::string text = SnapshotName(race) + std::string(CP932(" 取得できず（予定")) +
                           HourMinuteText(race.planned) + std::string(CP932("、発走")) +
                           HourMinuteText(race.post) + std::string(CP932("を過ぎました）"));
  view_.Beep();
  view_.StatusLabel(text);
  error_log_.AddError(clock_, text);
  return true;
}

void OddsAcquisition::NoteIfLate(const DueRace& race, int look_minute) {
  // A batch that began at its races' planned minute is on time, however long it takes.
  if (look_minute <= race.planned) return;
  // Lateness counts from the planned minute to the fetch's start, not to the look: planned 580,
  // looked at 582, fetch starting at 584 gives 4.
  const int late = MinuteOf(clock_.Now()) - race.planned;
  const std::string text = SnapshotName(race) + Format(" %d", late) +
                           std::string(CP932("分遅れで取得（予定")) +
                           HourMinuteText(race.planned) + std::string(CP932("）"));
  view_.StatusLabel(text);
  error_log_.AddNotice(clock_, text);
}

void OddsAcquisition::RunBatch(const LoadedDayInfo& info, const std::vector<DueRace>& races,
                               int look_minute) {
  // The keys are kept in the order of races, so the callback's index i names races[i].
  fetch_race_keys_.clear();
  for (const DueRace& race : races) fetch_race_keys_.push_back(race.race_key);
  {
    // busy_ is set for the whole batch and cleared on any exit, holding off ticks and QuickOdds
    // meanwhile.
    FlagScope busy(busy_);
    const OddsTargetDay target = OddsTargetOf(*info.day, info.data_dir, capture_);
    // A race whose post time passes while the races before it are fetched is left out.
    RunOddsBatch(link_, target, fetch_race_keys_, error_log_, clock_, view_, [&](size_t i) {
      // Checked per race just before its fetch; returning false leaves that race out.
      if (RaceStarted(races[i])) return false;
      NoteIfLate(races[i], look_minute);
      const int minute = MinuteOf(clock_.Now());
      // Recorded per slot for SeriesPollsDue as that slot's last fetch, and the fetch spends from
      // the minute's budget.
      last_fetch_[static_cast<size_t>(races[i].slot)] = minute;
      budget_.Spend(minute);
      return true;
    });
  }
  // After the last key: the new snapshots into the day data.
  gate_.RequestReload();
}

bool OddsAcquisition::SnapshotDue(const DayData& day) const {
  // Uses the same window and done flags as LookAtPlannedMinutes, without marking anything.
  return !DueRaces(day, since_minute_, MinuteOf(clock_.Now()), done_).empty();
}

bool OddsAcquisition::PollSeries(const LoadedDayInfo& info) {
  // Without an active capture there is nowhere to store polls, so nothing is polled.
  if (!capture_ || !capture_->active()) return false;
  const DayData& day = *info.day;
  std::vector<SeriesRace> races;
  for (int s = 0; s < kSlotCount; ++s) {
    if (IsBlank(SlotRaceKey(day, s))) continue;
    const std::optional<int> post =
        MinuteOfDay(FieldAt(day.RawRA[s], ra::kPostTime, ra::kPostTimeLen));
    // Slots without a race key are left out, and races without a parsable post carry -1.
    races.push_back({s, post.value_or(-1), last_fetch_[static_cast<size_t>(s)]});
  }
  int minute = MinuteOf(clock_.Now());
  const std::vector<int> due = SeriesPollsDue(races, minute, budget_.Left(minute));
  if (due.empty()) return false;
  // What the polls need, taken now: the window's messages run between polls and may reload the
  // day or load another.
  struct Poll {
    int slot;
    std::string key;
    int post;
  };
  std::vector<Poll> polls;
  for (int slot : due) {
    const auto race = std::find_if(races.begin(), races.end(),
                                   [slot](const SeriesRace& r) { return r.slot == slot; });
    // Key and post are copied now, so the polls do not read the day after messages have run.
    polls.push_back({slot, SlotRaceKey(day, slot), race->post});
  }
  // Copied to compare with the day loaded before each poll.
  const std::string day_entry = info.day_entry;
  int polled = 0, added = 0;
  bool snapshot_came_due = false;
  {
    FlagScope busy(busy_);
    for (const Poll& poll : polls) {
      const LoadedDayInfo current = loaded_day_();
      // Stops when the mode was switched off, or when another day or none is loaded, since the
      // polls were chosen.
      if (!automatic_ || !current.day || current.day_entry != day_entry) break;
      // The clock moves while polling: a planned snapshot come due goes first, a race whose post
      // minute has passed is left, and the minute's budget is kept.
      minute = MinuteOf(clock_.Now());
      if (SnapshotDue(*current.day)) {
        snapshot_came_due = true;
        break;
      }
      // Skips a race whose post minute has passed, and also one with post -1, since any minute
      // exceeds it.
      if (minute > poll.post) continue;
      // The remaining budget is read again with the current minute before each poll; none left
      // ends the polls.
      if (budget_.Left(minute) <= 0) break;
      const int slot = poll.slot;
      const std::string& key = poll.key;
      budget_.Spend(minute);
      const SeriesPollOutcome outcome = PollRaceSeries(link_, key, *capture_);
      // Recorded even when the link failed, so a failing race still counts as polled in this
      // minute.
      last_fetch_[static_cast<size_t>(slot)] = minute;
      ++polled;
      added += outcome.added;
      if (outcome.link_failed()) {
        if (!series_link_failure_reported_) {
          series_link_failure_reported_ = true;
          // The text names the first stage that failed: open, then a read that did not reach its
          // end, otherwise close.
          const std::string text =
              TrackAndRace(key) + std::string(CP932("R:時系列ｵｯｽﾞ ")) +
              (outcome.open_result != jv::kOk ? JvResultText("JVRTOpen", outcome.open_result)
               : outcome.read_result != jv::kReadEnd
                   ? JvResultText("JVRead", outcome.read_result)
                   : JvResultText("JVClose", outcome.close_result));
          view_.Beep();
          view_.StatusLabel(text);
          error_log_.AddError(clock_, text);
        }
      } else {
        // A success re-arms the report, so the next failure is shown again.
        series_link_failure_reported_ = false;
      }
      if (!outcome.archive_error.empty()) {
        view_.Beep();
        view_.StatusLabel(outcome.archive_error);
      }
      // Lets the window run between polls, which is why the mode and the loaded day are rechecked
      // at the top of the loop.
      view_.ProcessMessages();
    }
  }
  // Totals are added once busy_ is cleared and count only polls actually made.
  series_polls_ += polled;
  series_added_ += added;
  if (polled > 0)
    view_.StatusLabel(Format(std::string(CP932("時系列ｵｯｽﾞ: %dﾚｰｽ（%d件追加）")).c_str(), polled,
                             added));
  if (added > 0) view_.SeriesCaptured();
  return snapshot_came_due;
}

void OddsAcquisition::QuickOdds() {
  if (busy_) return;  // a fetch is running: one JV-Link cycle at a time
  const LoadedDayInfo info = loaded_day_();
  // Needs a loaded day and a selected slot in range; otherwise it returns silently.
  if (!info.day || info.day_entry.empty() || info.current_slot < 0 ||
      info.current_slot >= kSlotCount)
    return;
  const std::string key = SlotRaceKey(*info.day, info.current_slot);
  if (IsBlank(key)) return;
  {
    FlagScope busy(busy_);
    const OddsTargetDay target = OddsTargetOf(*info.day, info.data_dir, capture_);
    FetchQuickOdds(link_, target, key, error_log_, clock_, view_);
  }
  // The reload is requested after busy_ is cleared; the look that follows runs any tick that
  // arrived during the fetch.
  gate_.RequestReload();
  LookAtPlannedMinutes();
}

TimeSettingsForm ClampTimeSettings(TimeSettingsForm form) {
  // For example, a first hour of 11 becomes 10 and a second_minutes of 0 becomes 1.
  form.first_hour = std::clamp(form.first_hour, 9, 10);
  form.first_minute = std::clamp(form.first_minute, 0, 59);
  form.second_minutes = std::clamp(form.second_minutes, 1, 60);
  form.results_interval = std::clamp(form.results_interval, 5, 59);
  return form;
}

TimeSettingsForm ReadTimeSettings(const SettingsFile& settings) {
  // Time/First holds hour*100+minute, formatted to four characters so that 1005 splits into "10"
  // and "05".
  const std::string first = Format("%4d", Read(settings, kTimeFirst));
  TimeSettingsForm form;
  form.first_hour = static_cast<int>(ReadInt(FieldAt(first, 1, 2)));
  form.first_minute = static_cast<int>(ReadInt(FieldAt(first, 3, 2)));
  form.second_minutes = Read(settings, kTimeSecond);
  form.results_interval = Read(settings, kTimeAutoRdataGet);
  form.series_capture = Read(settings, kTimeSeriesCapture);
  // Clamping bounds whatever the fields parsed to.
  return ClampTimeSettings(form);
}

bool WriteTimeSettings(SettingsFile& settings, const TimeSettingsForm& form, std::string* error) {
  const TimeSettingsForm f = ClampTimeSettings(form);
  // && stops at the first failed write, leaving earlier keys written and the error from the
  // failing one; 9:40 is stored as 940.
  return Write(settings, kTimeFirst, f.first_hour * 100 + f.first_minute, error) &&
         Write(settings, kTimeSecond, f.second_minutes, error) &&
         Write(settings, kTimeAutoRdataGet, f.results_interval, error) &&
         Write(settings, kTimeSeriesCapture, f.series_capture, error);
}

}  // namespace torvane
