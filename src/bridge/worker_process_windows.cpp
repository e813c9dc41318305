// The worker process on Windows: CreateProcessW of the bridge's own executable with its standard
// input and output on the client end of a named pipe whose server end (overlapped) Asio drives.
#ifdef _WIN32
// Asio's header brings winsock2.h, which must come before windows.h.
#include "bridge/worker_process.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace torvane::bridge {
namespace {

// UTF-8 to UTF-16 in two passes: the first call gets the length in wide characters, the second
// fills a string of exactly that length, with no terminating nul since the input length is given.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// One argument quoted the way CommandLineToArgvW reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  // An argument with no blank, tab, newline, vertical tab or quote goes in bare; an empty one is
  // quoted so that it still counts as an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // Backslashes are special only before a quote: a run before a quote is doubled plus one to
  // escape it, a run at the end is doubled because the closing quote follows, any other run is
  // copied. Example: a, backslash, quote, b becomes "a\\\"b"; one backslash before the quote turns
  // into three.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += arg[i];
  }
  line += L'"';
}

}  // namespace

// `ended` marks the process handle closed, so Kill and the destructor never wait on or close it
// twice.
struct WorkerProcess::Native {
  HANDLE process = nullptr;
  bool ended = false;
};

WorkerProcess::WorkerProcess(std::unique_ptr<WorkerChannel> channel, std::unique_ptr<Native> native,
                             long id)
    : channel_(std::move(channel)), native_(std::move(native)), id_(id) {}

std::unique_ptr<WorkerProcess> WorkerProcess::Start(asio::io_context& io,
                                                    const std::vector<std::string>& arguments,
                                                    std::string& error) {
  // The pipe name is unique per bridge process and per call: its process id plus a counter shared
  // by all threads.
  static std::atomic<unsigned> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\torvane-bridge-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial);
  // FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail when a pipe of that name already exists, so
  // no other process can have made it first; the server end is overlapped for Asio's
  // stream_handle, and remote clients are refused.
  HANDLE server = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 64 * 1024,
      64 * 1024, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    error = "cannot make the worker's channel";
    return nullptr;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The client end is inheritable and not overlapped, as the worker uses it with plain blocking
  // ReadFile and WriteFile; opening it connects the single pipe instance.
  HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherit,
                              OPEN_EXISTING, 0, nullptr);
  if (client == INVALID_HANDLE_VALUE) {
    CloseHandle(server);
    error = "cannot open the worker's channel";
    return nullptr;
  }

  wchar_t self[32768];
  const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
  // A result equal to the buffer size means the path was cut short, so it is refused like a
  // failure.
  if (n == 0 || n >= 32768) {
    CloseHandle(server);
    CloseHandle(client);
    error = "cannot find the bridge's own executable";
    return nullptr;
  }
  std::wstring line;
  // The program's path is the command line's first word, quoted by the same rule as the arguments.
  AppendQuoted(line, self);
  for (const std::string& a : arguments) {
    line += L' ';
    AppendQuoted(line, Wide(a));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // Standard input and output are both the pipe's client end; standard error is the bridge's own,
  // so the worker's messages appear with the bridge's.
  startup.hStdInput = client;
  startup.hStdOutput = client;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  // Inheriting handles (TRUE) is what passes the client end to the worker.
  const BOOL ok = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &info);
  // Closed at once, success or not, so the worker holds the only copy and the server end breaks
  // when the worker exits.
  CloseHandle(client);
  if (!ok) {
    CloseHandle(server);
    error = "cannot start the worker (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // Only the process handle is kept, for waiting and terminating.
  CloseHandle(info.hThread);
  auto channel = std::make_unique<WorkerChannel>(io, server);
  auto native = std::make_unique<Native>();
  native->process = info.hProcess;
  return std::unique_ptr<WorkerProcess>(
      new WorkerProcess(std::move(channel), std::move(native), static_cast<long>(info.dwProcessId)));
}

void WorkerProcess::Kill() {
  if (native_->ended) return;
  TerminateProcess(native_->process, 1);
  // Waits up to 5 s for the terminated process before its handle is closed.
  WaitForSingleObject(native_->process, 5000);
  CloseHandle(native_->process);
  native_->ended = true;
}

WorkerProcess::~WorkerProcess() {
  asio::error_code ignored;
  // Closing the server end makes the worker's ReadFile fail, on which RunWorker closes the link
  // and returns; it gets two seconds before Kill.
  channel_->close(ignored);
  if (native_->ended) return;
  if (WaitForSingleObject(native_->process, 2000) == WAIT_OBJECT_0) {
    CloseHandle(native_->process);
    native_->ended = true;
    return;
  }
  Kill();
}

struct WorkerStdio::Native {
  HANDLE in = nullptr;
  HANDLE out = nullptr;
};

WorkerStdio::WorkerStdio() : native_(std::make_unique<Native>()) {
  // The pipe handles are kept before the standard handles are swapped for code that fetches them
  // with GetStdHandle: output now goes to standard error and input is cleared, so nothing else can
  // reach the channel.
  native_->in = GetStdHandle(STD_INPUT_HANDLE);
  native_->out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Whatever else writes to standard output lands on standard error instead.
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
}

WorkerStdio::~WorkerStdio() = default;

bool WorkerStdio::Read(std::string& bytes) {
  char chunk[64 * 1024];
  DWORD n = 0;
  // A blocking read of up to 64 KiB; a failure, such as a broken pipe once the bridge closed its
  // end, and a zero-byte read both give false.
  if (!ReadFile(native_->in, chunk, sizeof chunk, &n, nullptr) || n == 0) return false;
  bytes.assign(chunk, n);
  return true;
}

bool WorkerStdio::Write(std::string_view bytes) {
  // Loops until everything is written, since WriteFile may report fewer bytes than asked.
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!WriteFile(native_->out, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
        n == 0)
      return false;
    bytes.remove_prefix(n);
  }
  return true;
}

}  // namespace torvane::bridge
#endif  // _WIN32
