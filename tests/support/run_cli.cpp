#include "support/run_cli.h"

#include <sys/wait.h>

#include <cstdlib>

#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane::test {
namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

CliRun RunCli(const std::vector<std::string>& args) {
  TempDir out_dir;
  std::string command = Quote(TORVANE_CLI_PATH);
  for (const auto& a : args) command += " " + Quote(a);
  auto out = out_dir.path() / "out", err = out_dir.path() / "err";
  command += " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
  CliRun run;
  int status = std::system(command.c_str());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFileBytes(out).value_or("");
  run.err = ReadFileBytes(err).value_or("");
  return run;
}

}  // namespace torvane::test
