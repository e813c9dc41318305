// The panel the main window shows in place of the analysis pages while no race is shown. It takes
// the pages' room, so the status panel's boxes keep the height they have with a race shown. On an
// application folder whose Data folder holds no day files (the first start of an installed
// program) it says so and offers the three ways forward: download from JV-Link (or a bridge),
// open a folder that holds a Data folder, or make the demo day with the simulated service.
//
// The demo day is the one ./run shows: torvane-sim writes the simulated weekend into the
// emulated JV-Link's default service folder (AppDir/service), torvane-cli downloads the week's
// race cards on the Friday evening and runs race day 2026年06月06日 from 09:30 to 17:00 on a
// virtual clock. The tools are looked for next to this program, then on PATH, and run one after
// the other in the background under a wait cursor and a progress window.
#pragma once

#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

namespace torvane::app {

// The day the demo makes, as the day list shows it.
inline constexpr const char* kDemoDayEntry = "2026年06月06日";

// One run of a tool: its executable's name, its arguments and what the progress window says.
struct ToolStep {
  QString tool;
  QStringList arguments;
  QString caption;
};

// The demo's tool runs for an application folder (the service generation is left out when the
// service folder holds its simulated weekend already).
std::vector<ToolStep> DemoSteps(const std::filesystem::path& app_dir);

// The executable of a tool: next to this program, else on PATH; empty when neither has it.
QString FindTool(const QString& name);

class StartPanel final : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> download;   // "JVデータ取得"
    std::function<void()> demo_made;  // the demo day is in the Data folder: list and load it
  };
  StartPanel(std::filesystem::path app_dir, Actions actions, QWidget* parent = nullptr);

  // Shows the first-start text when the Data folder holds no day files; otherwise the panel is
  // blank.
  void SetFolderEmpty(bool empty);
  // The first-start text as shown (empty while hidden).
  QString Text() const;

  // Makes the demo day in the background; when it is done the day list is filled and the day
  // loaded, a failure is told in a message box. False when a tool is missing (told too).
  bool MakeDemo();
  bool MakingDemo() const { return step_ >= 0; }

 private:
  void ChooseFolder();
  void RunStep();
  void StepFinished(int exit_code, QProcess::ExitStatus status);
  void EndDemo();
  void Tell(const QString& text);

  std::filesystem::path app_dir_;
  Actions actions_;
  QWidget* first_start_ = nullptr;
  QLabel* text_ = nullptr;
  // The demo while it is made.
  std::vector<ToolStep> steps_;
  int step_ = -1;
  QProcess* process_ = nullptr;
  QProgressDialog* progress_ = nullptr;
};

}  // namespace torvane::app
