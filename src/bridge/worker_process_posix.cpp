// The worker process on POSIX systems: posix_spawn of /proc/self/exe (the bridge's own
// executable) with both ends of a socket pair made by Asio.
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <thread>

#include "bridge/worker_process.h"

// The process's environment, handed unchanged to the worker by posix_spawn, so variables such as
// $TORVANE_SERVICE_DIR reach it too.
extern char** environ;

namespace torvane::bridge {

// The worker's pid and whether it has been waited for; `reaped` keeps Kill and the destructor from
// signalling or waiting on a pid a second time, when it could belong to another process.
struct WorkerProcess::Native {
  pid_t pid = -1;
  bool reaped = false;
};

WorkerProcess::WorkerProcess(std::unique_ptr<WorkerChannel> channel, std::unique_ptr<Native> native,
                             long id)
    : channel_(std::move(channel)), native_(std::move(native)), id_(id) {}

std::unique_ptr<WorkerProcess> WorkerProcess::Start(asio::io_context& io,
                                                    const std::vector<std::string>& arguments,
                                                    std::string& error) {
  auto ours = std::make_unique<WorkerChannel>(io);
  asio::local::stream_protocol::socket theirs(io);
  std::error_code ec;
  // A connected pair of local stream sockets: `ours` stays with the bridge and Asio, `theirs`
  // becomes the worker's standard input and output.
  asio::local::connect_pair(*ours, theirs, ec);
  if (ec) {
    error = "cannot make the worker's channel: " + ec.message();
    return nullptr;
  }
  char self[4096];
  // readlink adds no terminating nul, so one byte of `self` is kept free for the one written
  // below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    error = "cannot find the bridge's own executable";
    return nullptr;
  }
  self[n] = '\0';

  // argv[0] is the executable's path, then the given arguments; the char* pointers point into
  // argv_strings, which must stay alive until posix_spawn returns.
  std::vector<std::string> argv_strings{self};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const int child_end = theirs.native_handle();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the socket end is copied onto descriptors 0 and 1 and its own descriptor closed,
  // as is the bridge's end, so the worker holds no copy of `ours`; otherwise the bridge closing
  // `ours` would not give the worker end-of-file.
  posix_spawn_file_actions_adddup2(&actions, child_end, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child_end, STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, child_end);
  posix_spawn_file_actions_addclose(&actions, ours->native_handle());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closed whether or not the spawn worked: only the child keeps this end.
  theirs.close(ec);
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    error = std::string("cannot start the worker: ") + std::strerror(rc);
    return nullptr;
  }
  auto native = std::make_unique<Native>();
  native->pid = pid;
  return std::unique_ptr<WorkerProcess>(
      new WorkerProcess(std::move(ours), std::move(native), static_cast<long>(pid)));
}

void WorkerProcess::Kill() {
  if (native_->reaped) return;
  kill(native_->pid, SIGKILL);
  // The blocking wait, repeated on EINTR, reaps the killed process so it leaves no zombie.
  while (waitpid(native_->pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  native_->reaped = true;
}

WorkerProcess::~WorkerProcess() {
  std::error_code ignored;
  // Closing the channel first gives the worker end-of-file, on which RunWorker closes the link and
  // returns 0.
  channel_->close(ignored);
  if (native_->reaped) return;
  // A worker whose channel closed ends its cycle and exits; two seconds are plenty for that.
  for (int i = 0; i < 200; ++i) {
    const pid_t r = waitpid(native_->pid, nullptr, WNOHANG);
    // Polled every 10 ms, 200 times; a failure other than EINTR, such as ECHILD, also counts as
    // reaped, as nothing is left to wait for.
    if (r == native_->pid || (r < 0 && errno != EINTR)) {
      native_->reaped = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
}

struct WorkerStdio::Native {
  int in = -1;
  int out = -1;
};

WorkerStdio::WorkerStdio() : native_(std::make_unique<Native>()) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed channel shows as a failed write
  // The channel is duplicated before descriptors 0 and 1 are redirected: 1 then points at standard
  // error and 0 at /dev/null, so code printing to or reading from stdio cannot touch the frame
  // stream.
  native_->in = dup(STDIN_FILENO);
  native_->out = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd >= 0) {
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
  }
}

WorkerStdio::~WorkerStdio() {
  if (native_->in >= 0) close(native_->in);
  if (native_->out >= 0) close(native_->out);
}

// Replaces `bytes` with one read, at most 64 KiB; a partial frame is fine since RunWorker's
// FrameReader joins chunks. End of file and errors other than EINTR both give false.
bool WorkerStdio::Read(std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = read(native_->in, chunk, sizeof chunk);
    if (n > 0) {
      bytes.assign(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Loops because write may take only part of the buffer; with SIGPIPE ignored, a closed channel
// shows here as a failed write.
bool WorkerStdio::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(native_->out, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace torvane::bridge
#endif  // !_WIN32
