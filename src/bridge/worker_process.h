// The operating-system side of the bridge: the worker process that holds the JV-Link (this same
// executable started with the hidden --worker option), its channel to the bridge, and the
// worker's own end of that channel on its standard input and output. POSIX in
// worker_process_posix.cpp, Windows (CreateProcessW and an overlapped named pipe) in
// worker_process_windows.cpp; everything else of the bridge is the same on both.
#pragma once

#include <asio.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::bridge {

#ifdef _WIN32
using WorkerChannel = asio::windows::stream_handle;
#else
using WorkerChannel = asio::local::stream_protocol::socket;
#endif

class WorkerProcess {
 public:
  // Starts this executable with `arguments` (UTF-8), its standard input and output joined to a
  // channel of `io`, its standard error the bridge's. Null with `error` set when it cannot.
  static std::unique_ptr<WorkerProcess> Start(asio::io_context& io,
                                              const std::vector<std::string>& arguments,
                                              std::string& error);
  // Closes the channel (the worker then ends by itself), waits a moment for it and kills it
  // when it is still there.
  ~WorkerProcess();
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;

  WorkerChannel& channel() { return *channel_; }
  long id() const { return id_; }
  // Ends the worker at once, whatever it is doing.
  void Kill();

 private:
  struct Native;
  WorkerProcess(std::unique_ptr<WorkerChannel> channel, std::unique_ptr<Native> native, long id);
  std::unique_ptr<WorkerChannel> channel_;
  std::unique_ptr<Native> native_;
  long id_ = 0;
};

// The worker's end of the channel: standard input and output, taken over at once (standard
// output then goes to standard error, so that nothing else can write into the channel).
class WorkerStdio {
 public:
  WorkerStdio();
  ~WorkerStdio();
  WorkerStdio(const WorkerStdio&) = delete;
  WorkerStdio& operator=(const WorkerStdio&) = delete;
  // The next bytes from the bridge; false at the end of the channel or on an error.
  bool Read(std::string& bytes);
  bool Write(std::string_view bytes);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace torvane::bridge
