// `download`: the stored-data download ("ＪＶデータ取込") as the window runs it after its start
// button, with the window's texts printed instead of shown.
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "acquire/stored_data_download.h"
#include "cli/acquisition_commands.h"
#include "cli/acquisition_support.h"
#include "cli/command_support.h"
#include "racing/cp932.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace torvane::cli {
namespace {

// The download window on a terminal: progress texts and information boxes as lines on standard
// output, a progress text only when it changes; the error boxes are kept for standard error.
class PrintingDownloadView final : public StoredDataDownloadView {
 public:
  void Message(std::string_view text) override {
    if (IsErrorMessage(text))
      errors_.emplace_back(text);
    else
      PrintUtf8Line(stdout, text);
  }
  void Label(std::string_view text) override {
    if (text == last_label_) return;
    last_label_ = text;
    PrintUtf8Line(stdout, text);
  }
  void WaitForTick() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

  const std::vector<std::string>& errors() const { return errors_; }

 private:
  // The boxes that report a failure: a JV-Link operation's name, "エラー:" and the result text,
  // or a day file that could not be read or written.
  static bool IsErrorMessage(std::string_view text) {
    if (text.starts_with("cannot ")) return true;
    for (std::string_view operation : {"JVOpen", "JVStatus", "JVRead", "JVClose"}) {
      const std::string prefix = std::string(operation) + std::string(CP932("エラー:"));
      if (text.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
  }

  std::string last_label_;
  std::vector<std::string> errors_;
};

}  // namespace

void RegisterDownloadCommand(CLI::App& app) {
  struct Options {
    AcquisitionOptions acquisition;
    std::string from;
    int option = static_cast<int>(DownloadOption::ThisWeek);
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "download", "download stored race data (RACE) into AppDir/Data and print the progress");
  AddAcquisitionOptions(*command, options->acquisition);
  command->add_option("--from", options->from,
                      "from-time yyyy/mm/dd hh:nn:ss (default: LastTime, else now minus 8 days)");
  command->add_option("--option", options->option, "1: normal data, 2: this week's meetings")
      ->check(CLI::IsMember({1, 2}));
  command->fallthrough();
  command->callback([&app, options] {
    RunCommand([&] {
      const std::filesystem::path app_dir = AppDirOf(app);
      std::optional<JapanTime> from;
      if (!options->from.empty()) {
        from = ParseFromOption(options->from);
        if (!from)
          throw CliError{Utf8ToCp932Lossy(
              "--from の日時が正しくありません（yyyy/mm/dd hh:nn:ss）: " + options->from)};
      }
      ServiceConnection service(app, options->acquisition, app_dir);
      std::error_code ec;
      std::filesystem::create_directories(DataDir(app_dir), ec);  // a failure shows in the writes

      SettingsFile settings(SettingsFilePath(app_dir));
      PrintingDownloadView view;
      StoredDataDownload download(service.link(), settings, service.clock(), DataDir(app_dir),
                                  view);
      const JapanTime picker = download.Open();
      const StoredDataDownloadOutcome outcome =
          download.Start(from.value_or(picker), static_cast<DownloadOption>(options->option));

      ThrowIfFailed(view.errors(), outcome.file_errors);
    });
  });
}

}  // namespace torvane::cli
