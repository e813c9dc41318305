/*
 * Holds the loaded day, its race model and the pipeline that fills that model for the selected
 * race, and routes the window's commands into the pipeline. LoadDay clears the model and
 * selection, then loads the day either from the day files or from the odds archive at a chosen
 * pair of times. It creates the pipeline only when the load succeeds. SelectRace must then pick a
 * race before the Command-based actions do anything. Settings are read from the startup settings
 * file at each load or pipeline creation, and each change to the model emits modelChanged.
 */
#include "app/race_day_controller.h"

#include "analysis/day_list.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"
#include "views/grid_layouts.h"

namespace torvane::app {

RaceDayController::RaceDayController(StartupState startup, const Clock& clock, QObject* parent)
    : QObject(parent), startup_(std::move(startup)), clock_(clock), day_(NewDayData()) {
  // The grids are set up before any load, so views bound to the model have their layout from the
  // start.
  InitGrids(model_);
}

RaceDayController::~RaceDayController() = default;

std::vector<std::string> RaceDayController::DayEntries() const {
  return ListDays(DataDir(startup_.app_dir));
}

PipelineSettings RaceDayController::PipelineSettingsInUse() const {
  PipelineSettings p;
  p.srf_target_payout = Read(startup_.settings, kSRFsimMokuhyoHai);
  p.srf_ticket_count = Read(startup_.settings, kSRFsimKaitensu);
  p.current_year = clock_.Now().year;
  // A pointer into startup_, so it stays valid only while this controller lives.
  p.signal_horses = &startup_.signal_horses;
  return p;
}

LoadSettings RaceDayController::DayLoadSettings() const {
  LoadSettings settings;
  settings.times.first_hhmm = Read(startup_.settings, kTimeFirst);
  settings.times.second_minutes = Read(startup_.settings, kTimeSecond);
  settings.auto_rdata_get_minutes = Read(startup_.settings, kTimeAutoRdataGet);
  return settings;
}

DayLoadResult RaceDayController::LoadDayInto(DayData& day, Deriver& deriver,
                                             const std::string& day_entry) const {
  return torvane::LoadDay(day, deriver, DataDir(startup_.app_dir), day_entry, DayLoadSettings(),
                          FormatDayEntry(clock_.Now()));
}

DayLoadResult RaceDayController::LoadDay(const std::string& requested_entry,
                                         LoadProgress* progress) {
  // A copy: the caller may pass day_entry() itself, which the load empties first.
  const std::string day_entry = requested_entry;
  const LoadSettings settings = DayLoadSettings();
  // Switching to another day drops the pair, so only a reload of the same day reads the archive.
  if (day_entry != day_entry_) pair_.reset();
  pair_problem_.clear();
  pair_odds_ = PairOdds{};
  // The archive is opened once and kept open. A failure to open records the message and falls back
  // to the day files.
  if (pair_ && !pair_archive_.is_open())
    pair_problem_ = OpenPairArchive(pair_archive_, startup_.app_dir, clock_);
  if (!pair_problem_.empty()) pair_.reset();
  // The analysis pages are hidden until the load's race selection.
  pipeline_.reset();
  model_ = RaceModel{};
  InitGrids(model_);
  current_race_ = -1;
  day_entry_.clear();
  race_list_.clear();
  DayLoadResult r;
  if (pair_) {
    PairLoadResult at_pair =
        LoadDayAtPair(*day_, deriver_, DataDir(startup_.app_dir), day_entry, settings,
                      FormatDayEntry(clock_.Now()), pair_archive_, *pair_, progress);
    r = std::move(at_pair.load);
    pair_odds_ = std::move(at_pair.odds);
    // A read error at the pair also falls back: the pair is dropped and the day files are loaded
    // below.
    if (!pair_odds_.error.empty()) {
      pair_problem_ = pair_odds_.error;
      pair_.reset();
    }
  }
  // This runs both when no pair was asked for and when the pair failed, so r always holds a
  // result.
  if (!pair_)
    r = torvane::LoadDay(*day_, deriver_, DataDir(startup_.app_dir), day_entry, settings,
                         FormatDayEntry(clock_.Now()), progress);
  if (r.outcome == LoadOutcome::Loaded) {
    // Only a successful load sets day_entry_, which is what day_loaded() reports.
    day_entry_ = day_entry;
    race_list_ = r.race_list;
    pipeline_ = std::make_unique<RacePipeline>(*day_, model_, PipelineSettingsInUse());
  }
  // Emitted for every outcome, so views also clear after a failed load.
  emit modelChanged();
  return r;
}

std::string RaceDayController::OddsCaption() const {
  if (!pair_) return RecordedSnapshotsCaption();
  std::string caption = PairCaption(*pair_);
  // RaceOfSlot gives null when no race matches current_race_ (for example -1), and then no note is
  // appended.
  if (const PairRace* race = pair_odds_.RaceOfSlot(current_race_)) {
    const std::string note = PairRaceNote(*race);
    if (!note.empty()) caption += std::string(CP932("　")) + note;
  }
  return caption;
}

std::vector<int> RaceDayController::SelectedRaceAnnouncements(std::string& problem) {
  problem.clear();
  if (!pipeline_ || current_race_ < 0) return {};
  // The archive is opened lazily; after the first success, later calls reuse it.
  if (!pair_archive_.is_open()) problem = OpenPairArchive(pair_archive_, startup_.app_dir, clock_);
  if (!problem.empty()) return {};
  ArchiveRead<std::vector<int>> times =
      RecordedAnnouncementTimes(pair_archive_, Context().race().RaceKey.view());
  problem = std::move(times.error);
  return std::move(times.value);
}

void RaceDayController::SelectRace(int position) {
  // Calls before a successful load and out-of-range positions are ignored without a signal.
  if (!pipeline_ || position < 0 || position >= static_cast<int>(race_list_.size())) return;
  pipeline_->SelectRace(position, static_cast<int>(race_list_.size()));
  current_race_ = position;
  day_->LastRaceIndex = position;  // the next load selects this position again
  emit modelChanged();
}

RaceContext RaceDayController::Context() const {
  if (pipeline_ && current_race_ >= 0) return pipeline_->Context();
  // With no race selected, this returns a context on the day at index 0.
  return RaceContext{*day_, 0, &startup_.signal_horses, clock_.Now().year};
}

// Every Press, Sort and Run command goes through here. They do nothing and emit nothing until a
// load has made a pipeline and a race is selected.
void RaceDayController::Command(const std::function<void(RacePipeline&)>& command) {
  if (!pipeline_ || current_race_ < 0) return;
  command(*pipeline_);
  emit modelChanged();
}

void RaceDayController::PressOzSnapshot(int s) {
  Command([s](RacePipeline& p) { p.PressOzSnapshot(s); });
}
void RaceDayController::PressSrfHorse(int q) {
  Command([q](RacePipeline& p) { p.PressSrfHorse(q); });
}
void RaceDayController::PressDeSnapshot(int s) {
  Command([s](RacePipeline& p) { p.PressDeSnapshot(s); });
}
void RaceDayController::PressNinkiSnapshot(int s) {
  Command([s](RacePipeline& p) { p.PressNinkiSnapshot(s); });
}
void RaceDayController::PressVoteSnapshot(int s) {
  Command([s](RacePipeline& p) { p.PressVoteSnapshot(s); });
}
void RaceDayController::Sort(SortKey key) {
  Command([key](RacePipeline& p) { p.Sort(key); });
}
void RaceDayController::RunTrioSimulation() {
  Command([](RacePipeline& p) { p.RunTrioSimulation(); });
}

bool RaceDayController::SetTrioSettings(int target_payout, int ticket_count,
                                        std::string* error) {
  // The && stops at the first failed write, so the second value is then not stored. The pipeline
  // still takes both new values either way.
  const bool ok = Write(startup_.settings, kSRFsimMokuhyoHai, target_payout, error) &&
                  Write(startup_.settings, kSRFsimKaitensu, ticket_count, error);
  if (pipeline_) pipeline_->SetTrioSettings(target_payout, ticket_count);
  return ok;
}

}  // namespace torvane::app
