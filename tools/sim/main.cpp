// torvane-sim: writes a simulated JRA-VAN service folder for the emulated JV-Link.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>

#include "service_generator.h"
#include "racing/cp932.h"
#include "shell/utf8_arguments.h"
#include "torvane_version.h"

namespace {

bool ParseDate(const std::string& text, std::chrono::sys_days& out) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
  const std::chrono::year_month_day ymd{std::chrono::year{y},
                                        std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return false;
  out = std::chrono::sys_days{ymd};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const torvane::Utf8Arguments utf8_arguments(argc, argv);
  std::string folder, from, to, cadence = "sparse";
  torvane::sim::SimOptions options;
  bool quiet = false;

  CLI::App app{"Simulated JRA-VAN service for the emulated JV-Link."};
  app.name("torvane-sim");
  app.set_version_flag("--version", std::string("torvane-sim ") + torvane::kProgramVersion);
  app.require_subcommand(1);
  CLI::App* generate = app.add_subcommand(
      "generate",
      "Writes the service folder of every meeting day (Saturday, Sunday) between two dates: "
      "cards, odds announced through the day, schedule, results and video list.");
  generate->add_option("--service", folder, "service folder (created when missing)")->required();
  generate->add_option("--from", from, "first date YYYY-MM-DD")->required();
  generate->add_option("--to", to, "last date YYYY-MM-DD")->required();
  generate->add_option("--seed", options.seed,
                       "random seed; the same dates, seed and cadence give the same files");
  generate->add_option("--cadence", cadence,
                       "how often the odds are announced: sparse (every 20-30 minutes, the "
                       "default) or realistic (every 10 minutes, down to every minute near post)");
  generate->add_flag("--quiet,-q", quiet, "print nothing on success");
  CLI11_PARSE(app, argc, argv);

  if (!ParseDate(from, options.from) || !ParseDate(to, options.to)) {
    std::fprintf(stderr, "torvane-sim: dates must be YYYY-MM-DD\n");
    return 2;
  }
  if (cadence == "sparse") {
    options.cadence = torvane::sim::Cadence::kSparse;
  } else if (cadence == "realistic") {
    options.cadence = torvane::sim::Cadence::kRealistic;
  } else {
    std::fprintf(stderr,
                 "torvane-sim: --cadence は sparse（20～30分ごとの発表）か realistic（発走前ほど"
                 "細かく、最後の10分は毎分）のどちらかです。指定された値: %s\n",
                 cadence.c_str());
    return 2;
  }
  if (const std::string problem = torvane::sim::CheckSimOptions(options); !problem.empty()) {
    std::fprintf(stderr, "torvane-sim: %s\n", problem.c_str());
    return 2;
  }
  std::string error;
  int files = 0;
  if (!torvane::sim::GenerateService(options, torvane::PathFromUtf8(folder), &error, &files)) {
    std::fprintf(stderr, "torvane-sim: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) std::printf("%d files written to %s\n", files, folder.c_str());
  return 0;
}
