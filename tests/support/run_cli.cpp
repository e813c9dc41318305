#include "support/run_cli.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>

#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane::test {
namespace {

#ifdef _WIN32
// An argument quoted for CommandLineToArgvW: backslashes are literal except before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

HANDLE OutputFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

// The program is started with CreateProcessW (no shell), its arguments in UTF-16, its output in
// two files and its input from NUL.
CliRun RunProgram(const std::string& program_utf8, const std::vector<std::string>& args) {
  TempDir out_dir;
  const std::filesystem::path program = PathFromUtf8(program_utf8);
  std::wstring command = QuoteArgument(program.native());
  for (const auto& a : args) command += L" " + QuoteArgument(PathFromUtf8(a).native());
  const auto out = out_dir.path() / "out", err = out_dir.path() / "err";
  CliRun run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = OutputFile(out), error = OutputFile(err);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exit_code = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  run.out = ReadFileBytes(out).value_or("");
  run.err = ReadFileBytes(err).value_or("");
  return run;
}

#else
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

CliRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  TempDir out_dir;
  std::string command = Quote(program);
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
#endif

CliRun RunCli(const std::vector<std::string>& args) { return RunProgram(TORVANE_CLI_PATH, args); }

}  // namespace torvane::test
