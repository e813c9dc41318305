/*
 * Holds one day for a command. Load converts the UTF-8 entry to CP932 and reads the stored times.
 * It then loads either from the day files or, given an OddsPair, from the odds archive at that
 * pair. Only a successful load stores the entry, the race list and the timer flag. CheckRace and
 * PipelineSettingsFor then work on that stored state.
 */
#include "cli/day_session.h"

#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace torvane::cli {

DaySession::DaySession(std::filesystem::path app_dir, const Clock& clock)
    : app_dir_(std::move(app_dir)),
      clock_(clock),
      settings_(SettingsFilePath(app_dir_)),
      day_(NewDayData()) {}

std::filesystem::path DaySession::data_dir() const { return DataDir(app_dir_); }

void DaySession::Load(const std::string& day_utf8, const std::optional<OddsPair>& pair) {
  std::optional<std::string> entry = Utf8ToCp932(day_utf8);
  // Fails when the entry holds characters CP932 cannot represent.
  if (!entry) throw CliError{std::string(CP932("日付の指定が正しくありません。"))};
  LoadSettings load_settings;
  load_settings.times.first_hhmm = Read(settings_, kTimeFirst);
  load_settings.times.second_minutes = Read(settings_, kTimeSecond);
  load_settings.auto_rdata_get_minutes = Read(settings_, kTimeAutoRdataGet);
  // The pair odds are cleared first, so a load from the day files leaves pair_odds() null.
  pair_odds_.reset();
  DayLoadResult r;
  if (pair) {
    OddsArchive archive;
    // The archive is opened only for a pair load; any non-empty problem text stops the load.
    if (std::string problem = OpenPairArchive(archive, app_dir_, clock_); !problem.empty())
      throw CliError{problem};
    PairLoadResult loaded = LoadDayAtPair(*day_, deriver_, data_dir(), *entry, load_settings,
                                          FormatDayEntry(clock_.Now()), archive, *pair);
    if (!loaded.odds.error.empty()) throw CliError{loaded.odds.error};
    r = std::move(loaded.load);
    pair_odds_ = std::move(loaded.odds);
  } else {
    r = LoadDay(*day_, deriver_, data_dir(), *entry, load_settings, FormatDayEntry(clock_.Now()));
  }
  // The entry, race list and timer flag change only when the outcome is Loaded.
  if (r.outcome != LoadOutcome::Loaded) throw CliError{r.message};
  day_entry_ = *entry;
  race_list_ = std::move(r.race_list);
  results_timer_ = r.results_timer;
}

PipelineSettings DaySession::PipelineSettingsFor(std::optional<int> target_payout,
                                                 std::optional<int> tickets) {
  PipelineSettings p;
  p.srf_target_payout = target_payout.value_or(Read(settings_, kSRFsimMokuhyoHai));
  p.srf_ticket_count = tickets.value_or(Read(settings_, kSRFsimKaitensu));
  p.current_year = clock_.Now().year;
  // The signal-horse list is reread on every call, and the settings point at this member, so they
  // are valid only while the session lives.
  signal_horses_.Load(app_dir_ / kSignalHorseFileName);
  p.signal_horses = &signal_horses_;
  return p;
}

void DaySession::CheckRace(int index) const {
  // With 12 races the valid positions are 0 to 11; 12 or -1 throws with a message naming that
  // range.
  if (index < 0 || index >= static_cast<int>(race_list_.size()))
    throw CliError{Utf8ToCp932Lossy("レース一覧に位置 " + std::to_string(index) +
                                    " のレースはありません（0〜" +
                                    std::to_string(static_cast<int>(race_list_.size()) - 1) +
                                    "）。")};
}

}  // namespace torvane::cli
