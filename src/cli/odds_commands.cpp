// `odds` and `quick-odds`: the main window's real-time odds fetches for races of a loaded day
// (the automatic acquisition's batch, and "速報ｵｯｽﾞ" of one race), DLlabel printed; what they read
// also goes to the odds archive of the application folder.
#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquire/odds_fetch.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/cp932.h"
#include "shell/error_log.h"

namespace torvane::cli {
namespace {

// DLlabel on a terminal. A fetch reports an error with a beep followed by the label text (also
// written to the error log); that text is kept for standard error. Other texts are progress;
// the empty text clears the label.
class PrintingOddsView final : public OddsFetchView {
 public:
  void Beep() override { error_next_ = true; }
  void StatusLabel(std::string_view text) override {
    const bool error = error_next_;
    error_next_ = false;
    if (text.empty()) return;
    if (error)
      errors_.emplace_back(text);
    else
      PrintUtf8Line(stdout, text);
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  bool error_next_ = false;
  std::vector<std::string> errors_;
};

// The race-list positions of --races: "all" for every listed race, else positions separated by
// commas, each checked against the list.
std::vector<int> ChosenRaces(const std::string& races, const DaySession& session) {
  std::vector<int> positions;
  if (races == "all") {
    for (int i = 0; i < static_cast<int>(session.race_list().size()); ++i) positions.push_back(i);
    return positions;
  }
  size_t start = 0;
  while (true) {
    const size_t comma = races.find(',', start);
    const std::string item =
        races.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    if (item.empty() || ec != std::errc() || end != item.data() + item.size())
      throw CliError{Utf8ToCp932Lossy(
          "--races: all、またはレース一覧の位置（0から）をカンマ区切りで指定してください（" + races +
          "）。")};
    session.CheckRace(value);
    positions.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return positions;
}

// The connection, the loaded day and the error log of one odds command, then the fetch.
void RunOddsCommand(const CLI::App& app, const AcquisitionOptions& acquisition,
                    const std::string& day,
                    const std::function<std::vector<int>(const DaySession&)>& choose,
                    const std::function<OddsFetchOutcome(JvLink&, const OddsTargetDay&,
                                                         const std::vector<std::string>&,
                                                         ErrorLog&, const Clock&,
                                                         OddsFetchView&)>& fetch) {
  const std::filesystem::path app_dir = AppDirOf(app);
  ServiceConnection service(app, acquisition, app_dir);
  DaySession session(app_dir, service.clock());
  session.Load(day);
  std::vector<std::string> keys;
  for (int position : choose(session)) keys.push_back(SlotRaceKey(session.day(), position));

  // The program's start: the error log keeps its last lines and notes the start.
  ErrorLog error_log(app_dir);
  error_log.StartUp(service.clock());

  CommandOddsCapture capture(app_dir, service.clock(), error_log);

  PrintingOddsView view;
  const OddsFetchOutcome outcome =
      fetch(service.link(), OddsTargetOf(session.day(), session.data_dir(), capture.get()), keys,
            error_log, service.clock(), view);
  ThrowIfFailed(view.errors(), outcome.file_errors);
}

}  // namespace

void RegisterOddsCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    std::string day;
    std::string races;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "odds", "fetch the real-time odds of races of a day into its odds files");
  AddAcquisitionOptions(*command, options->acquisition);
  command->add_option("--day", options->day, "day entry, e.g. 2026年06月06日")->required();
  command->add_option("--races", options->races, "all, or race-list positions I,J,... from 0")
      ->required();
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      RunOddsCommand(
          app, options->acquisition, options->day,
          [&](const DaySession& session) { return ChosenRaces(options->races, session); },
          [](JvLink& link, const OddsTargetDay& day, const std::vector<std::string>& keys,
             ErrorLog& log, const Clock& clock, OddsFetchView& view) {
            return RunOddsBatch(link, day, keys, log, clock, view);
          });
    });
  });
}

void RegisterQuickOddsCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    RaceChoice race;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("quick-odds", "fetch the real-time odds of one race (速報ｵｯｽﾞ)");
  AddAcquisitionOptions(*command, options->acquisition);
  AddRaceOptions(*command, options->race);
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      RunOddsCommand(
          app, options->acquisition, options->race.day,
          [&](const DaySession& session) {
            session.CheckRace(options->race.race);
            return std::vector<int>{options->race.race};
          },
          [](JvLink& link, const OddsTargetDay& day, const std::vector<std::string>& keys,
             ErrorLog& log, const Clock& clock, OddsFetchView& view) {
            return FetchQuickOdds(link, day, keys.front(), log, clock, view);
          });
    });
  });
}

}  // namespace torvane::cli
