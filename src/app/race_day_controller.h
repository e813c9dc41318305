// The window's hold on the core: the application folder's start-up state, the loaded day, the
// race model of the selected race and the commands of the analysis pages. It owns no widgets;
// the main window and the pages bind to it and redraw on its signals.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/day_loader.h"
#include "analysis/odds_pair.h"
#include "archive/odds_archive.h"
#include "pipeline/race_pipeline.h"
#include "shell/clock.h"
#include "shell/startup.h"

namespace torvane::app {

class RaceDayController : public QObject {
  Q_OBJECT

 public:
  RaceDayController(StartupState startup, const Clock& clock, QObject* parent = nullptr);
  ~RaceDayController() override;

  StartupState& startup() { return startup_; }
  const Clock& clock() const { return clock_; }

  // The day list: day entries (CP932), newest first.
  std::vector<std::string> DayEntries() const;

  // Loads a day entry; the outcome's message (CP932) is empty when loaded. progress may be null.
  // A reload of the shown day keeps the pair of times in use (SetPair); another day is loaded
  // from its day files' snapshots.
  DayLoadResult LoadDay(const std::string& requested_entry, LoadProgress* progress = nullptr);

  // The analysis at another pair of times (analysis/odds_pair.h): the next load of the shown day
  // takes its odds from the application folder's odds archive at the pair; nullopt returns to the
  // day files' snapshots. A load that cannot read the archive shows the day files' snapshots and
  // leaves its message in pair_problem().
  void SetPair(const std::optional<OddsPair>& pair) { pair_ = pair; }
  const std::optional<OddsPair>& pair() const { return pair_; }
  // The selected race's recorded announcement times (RecordedAnnouncementTimes): hhmm, oldest
  // first; empty with the message (CP932) in `problem` when the archive cannot be read, empty
  // without one when no race is selected or the archive holds nothing of it.
  std::vector<int> SelectedRaceAnnouncements(std::string& problem);
  // Why the last load could not show the pair (CP932); empty when it could or none was asked.
  const std::string& pair_problem() const { return pair_problem_; }
  // What the pair in use rests on, race by race; null when the day files' snapshots are shown.
  const PairOdds* pair_odds() const { return pair_ ? &pair_odds_ : nullptr; }
  // The caption of the odds shown (CP932): the pair, with the selected race's note when it has
  // no archived odds at a moment, or the recorded snapshots.
  std::string OddsCaption() const;
  // Loads a day entry into another day data with this window's settings, leaving the shown day,
  // its race and its model as they are (the loops over every stored day).
  DayLoadResult LoadDayInto(DayData& day, Deriver& deriver, const std::string& day_entry) const;
  bool day_loaded() const { return !day_entry_.empty(); }
  const std::string& day_entry() const { return day_entry_; }
  const std::vector<std::string>& race_list() const { return race_list_; }

  // Selects race-list position i (the whole pipeline) and announces the new model.
  void SelectRace(int position);
  int current_race() const { return current_race_; }

  const RaceModel& model() const { return model_; }
  const DayData& day() const { return *day_; }
  // The loaded day for the commands that change it in place (the payoff import of a results
  // download); they re-select the race afterwards.
  DayData& mutable_day() { return *day_; }
  // The context of the selected race; only valid while a race is selected.
  RaceContext Context() const;

  // The settings the window analyses with: the trio simulation's and the signal-horse list (which
  // the result points to), and the day load's acquisition times.
  PipelineSettings PipelineSettingsInUse() const;
  LoadSettings DayLoadSettings() const;

  // Commands of the grouped buttons (each redraws through modelChanged).
  void PressOzSnapshot(int s);
  void PressSrfHorse(int q);
  void PressDeSnapshot(int s);
  void PressNinkiSnapshot(int s);
  void PressVoteSnapshot(int s);
  void Sort(SortKey key);
  void RunTrioSimulation();
  // The trio spin edits: stored at once in the settings file; false (error UTF-8) when not.
  bool SetTrioSettings(int target_payout, int ticket_count, std::string* error = nullptr);

 signals:
  void modelChanged();

 private:
  void Command(const std::function<void(RacePipeline&)>& command);

  StartupState startup_;
  const Clock& clock_;
  std::unique_ptr<DayData> day_;
  Deriver deriver_;
  RaceModel model_;
  std::unique_ptr<RacePipeline> pipeline_;
  std::string day_entry_;
  std::vector<std::string> race_list_;
  int current_race_ = -1;
  std::optional<OddsPair> pair_;
  PairOdds pair_odds_;
  std::string pair_problem_;
  OddsArchive pair_archive_;  // opened for reading at the first pair
};

}  // namespace torvane::app
