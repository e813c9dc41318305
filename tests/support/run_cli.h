// Runs torvane-cli (or another of the project's programs) as a user would and captures what it
// prints.
#pragma once

#include <string>
#include <vector>

namespace torvane::test {

struct CliRun {
  int exit_code = -1;
  std::string out;  // standard output, raw bytes
  std::string err;  // standard error
};

CliRun RunCli(const std::vector<std::string>& args);
// The program at `program` (UTF-8 path) instead.
CliRun RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace torvane::test
