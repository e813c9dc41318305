// `results`: the results download of a day ("結果情報" "取得") with the day loaded as a fresh
// window loads it (first race of the list selected), DLlabel printed.
#include <memory>
#include <vector>

#include "acquire/results_download.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/cp932.h"
#include "shell/error_log.h"

namespace torvane::cli {
namespace {

// DLlabel on a terminal. Of the texts a results download shows, "払戻データ取得中" is its progress
// and the empty text clears the label; every other text reports a failure (it also goes to the
// error log), so it is kept for standard error.
class PrintingResultsView final : public ResultsDownloadView {
 public:
  void StatusLabel(std::string_view text) override {
    if (text.empty()) return;
    if (text == CP932("払戻データ取得中"))
      PrintUtf8Line(stdout, text);
    else
      errors_.emplace_back(text);
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::vector<std::string> errors_;
};

}  // namespace

void RegisterResultsCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    std::string day;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "results", "download a day's final cards, results and payoffs into its day files");
  AddAcquisitionOptions(*command, options->acquisition);
  command->add_option("--day", options->day, "day entry, e.g. 2026年06月06日")->required();
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      ServiceConnection service(app, options->acquisition, app_dir);
      DaySession session(app_dir, service.clock());
      session.Load(options->day);
      const std::optional<DayFilePaths> files = DayFiles(session.data_dir(), session.day_entry());
      if (!files) throw CliError{std::string(CP932("日付の指定が正しくありません。"))};

      // The program's start: the error log keeps its last lines and notes the start.
      ErrorLog error_log(app_dir);
      error_log.StartUp(service.clock());

      ResultsDownloadRequest request;
      request.day = &session.day();
      request.day_files = &*files;
      request.current_slot = 0;  // the load selects the first race of the list
      PrintingResultsView view;
      const ResultsDownloadOutcome outcome =
          RunResultsDownload(service.link(), request, error_log, service.clock(), view);

      // No results out yet (JVRTOpen -1) is the service's answer, not a failure.
      if (outcome.open_result == jv::kNoData && outcome.file_errors.empty()) {
        for (const std::string& text : view.errors()) PrintUtf8Line(stdout, text);
        return;
      }
      ThrowIfFailed(view.errors(), outcome.file_errors);
    });
  });
}

}  // namespace torvane::cli
