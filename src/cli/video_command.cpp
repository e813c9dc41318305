// `video`: the "JRA-RV" button for one race of a loaded day.
#include <memory>

#include "acquire/jv_result_text.h"
#include "acquire/race_video.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/cp932.h"

namespace torvane::cli {

// Option storage is held by a shared_ptr captured by the callback, so the references bound by
// AddAcquisitionOptions and AddRaceOptions stay valid after this function returns and CLI11 runs
// the callback later.
void RegisterVideoCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    RaceChoice race;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("video", "play the video of a race when the service has one");
  AddAcquisitionOptions(*command, options->acquisition);
  AddRaceOptions(*command, options->race);
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      // The service is built first because the session takes its clock; the day is loaded before
      // the race is checked, and both happen before PlayRaceVideo reads the day through
      // session.day().
      ServiceConnection service(app, options->acquisition, app_dir);
      DaySession session(app_dir, service.clock());
      session.Load(options->race.day);
      session.CheckRace(options->race.race);
      const RaceVideoResult result =
          PlayRaceVideo(service.link(), &session.day(), options->race.race);
      // Only kCheckFailed becomes an error, carrying the JVMVCheck result text; any other outcome
      // just prints its message when that message is non-empty.
      if (result.outcome == RaceVideoOutcome::kCheckFailed)
        throw CliError{std::string(CP932("JVMVCheckエラー:")) +
                       JvResultText("JVMVCheck", result.check_result)};
      if (!result.message.empty()) PrintUtf8Line(stdout, result.message);
    });
  });
}

}  // namespace torvane::cli
