// torvane-bridge on loopback serving the emulated service of a simulated weekend: the CLI's
// download, odds and results through --jvlink give the day files of the direct run; a bridge
// killed in the middle of a download loses no file and the next run completes; connections
// without the right token or with bad frames are refused and logged while the bridge serves on;
// a second client is refused while one is served; a hung worker is replaced; the listening
// rules. Every wait is bounded; all traffic stays on 127.0.0.1. (The bridge and the CLI are
// started as POSIX processes: the Windows build of the tests leaves this file out.)
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <map>
#include <thread>

#include "acquire/bridge_protocol.h"
#include "acquire/jv_link.h"
#include "acquire/jv_result_text.h"
#include "racing/cp932.h"
#include "acquire/remote_jv_link.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

// posix_spawn is handed the test's own environment, so the bridge sees the same variables as the
// test.
extern char** environ;

namespace torvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using asio::ip::tcp;

constexpr const char* kSaturday = "2026年06月06日";
constexpr const char* kFridayEvening = "2026-06-05 20:00";
constexpr const char* kFromTime = "2026/06/01 00:00:00";
// The token is 34 bytes, inside the 16 to 256 bytes the bridge demands. The wrong-token case below
// differs from it only in its last byte.
constexpr const char* kToken = "0123456789abcdef-bridge-test-token";

fs::path BridgePath() { return fs::path(TORVANE_BRIDGE_PATH); }

// Polls `ready` every 20 ms for at most `limit`.
template <typename F>
bool WaitFor(F ready, milliseconds limit = milliseconds(10'000)) {
  // The deadline is checked only after `ready` fails, so `ready` is always tried at least once.
  const auto until = steady_clock::now() + limit;
  while (!ready()) {
    if (steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// torvane-bridge as a child process: its port read from the "listening on" line, its log
// (standard error) in a file.
class BridgeProcess {
 public:
  explicit BridgeProcess(const std::vector<std::string>& args) {
    // The log lives in the process object's own temporary folder, so each bridge's log holds only
    // its own lines.
    log_ = log_dir_.path() / "bridge.log";
    int out[2];
    // Without a pipe, pid_ stays -1 and port_ stays 0, which StartBridge reports through its port
    // check.
    if (pipe(out) != 0) return;
    std::vector<std::string> argv_strings{BridgePath().string()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argv_strings, which must live until posix_spawn has copied the arguments.
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, standard output goes to the pipe for the "listening on"
    // line, and standard error is appended to the owner-only log file.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The child closes both pipe descriptors after the dup2, so its only write end is its standard
    // output.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end; a bridge that exits before printing then gives read() a 0,
    // which ends the wait at once instead of after 10 s.
    close(out[1]);
    if (rc != 0) {
      pid_ = -1;
      close(out[0]);
      return;
    }
    // "listening on 127.0.0.1:PORT", within 10 s, or the exit of a bridge that refused to start.
    pollfd p{out[0], POLLIN, 0};
    const auto until = steady_clock::now() + seconds(10);
    while (steady_clock::now() < until && first_line_.find('\n') == std::string::npos) {
      // poll waits at most 100 ms, so the loop checks the 10-second deadline even when the bridge
      // prints nothing.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      first_line_.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // The port follows the last colon; std::stoi stops at the trailing newline.
    const size_t colon = first_line_.rfind(':');
    // Any other first line, such as none from a bridge that refused to start, leaves port_ at 0.
    if (first_line_.starts_with("listening on 127.0.0.1:") && colon != std::string::npos)
      port_ = std::stoi(first_line_.substr(colon + 1));
  }
  ~BridgeProcess() { Kill(); }

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  std::string Log() const { return ReadFileBytes(log_).value_or(""); }
  bool LogHas(const std::string& text) const {
    // The bridge writes its log on its own schedule, so the text is awaited for up to 5 s rather
    // than read once.
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, milliseconds(5000));
  }
  // The id of the worker the log names last ("worker N started").
  pid_t LastWorker() const {
    const std::string log = Log();
    const size_t at = log.rfind("worker ");
    if (at == std::string::npos) return -1;
    // 7 is the length of "worker ", so atol reads the number that follows it; a log without digits
    // there gives 0.
    return static_cast<pid_t>(std::atol(log.c_str() + at + 7));
  }
  void Kill() {
    if (pid_ <= 0) return;
    // SIGKILL and then waitpid reap the child; resetting pid_ turns later calls, such as the
    // destructor after KillingRelay's kill, into no-ops.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The exit code of a bridge that ends by itself (within 10 s), -1 otherwise.
  int Wait() {
    int status = 0;
    // WNOHANG lets WaitFor poll the exit without blocking past its 10 s.
    bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    // A bridge ended by a signal gives -1, so only a real exit code, such as the 2 of refused
    // settings, is reported.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  test::TempDir log_dir_;
  fs::path log_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string first_line_;
};

// A raw client: sends bytes and collects what comes back until the bridge closes (at most 10 s).
struct RawExchange {
  std::vector<bridge::Frame> frames;
  bool closed = false;
  int local_port = 0;
};
// Each message after the first is sent once a frame has come back for the one before.
RawExchange SendRaw(int port, const std::vector<std::string>& messages) {
  RawExchange result;
  asio::io_context io;
  tcp::socket socket(io);
  std::error_code ec;
  // A failed connect returns an empty result with `closed` false, which the callers' checks then
  // report.
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
  if (ec) return result;
  // The client's local port is how the bridge's log line for this connection is found.
  result.local_port = socket.local_endpoint().port();
  size_t sent = 0;
  asio::write(socket, asio::buffer(messages[sent++]), ec);
  bridge::FrameReader reader;
  std::array<char, 4096> chunk{};
  bool done = false;
  // The handler re-arms the read through this std::function until the bridge closes the connection
  // or run_for ends.
  std::function<void()> read = [&] {
    socket.async_read_some(asio::buffer(chunk), [&](const std::error_code& e, size_t n) {
      if (e) {
        result.closed = true;
        done = true;
        return;
      }
      reader.Append(std::string_view(chunk.data(), n));
      while (std::optional<bridge::Frame> f = reader.Next()) result.frames.push_back(*f);
      // Message `sent` goes out once `sent` frames have arrived, one reply per message sent so
      // far. With {hello, call}, the call is written after the welcome.
      if (sent < messages.size() && result.frames.size() >= sent) {
        std::error_code write_error;
        asio::write(socket, asio::buffer(messages[sent++]), write_error);
      }
      read();
    });
  };
  read();
  // The 10 s limit bounds the exchange; if the bridge never closes, `closed` stays false.
  io.run_for(seconds(10));
  return result;
}

RemoteJvLinkOptions Remote(int port, std::string token = kToken) {
  RemoteJvLinkOptions options;
  options.address = {"127.0.0.1", std::to_string(port)};
  options.token = std::move(token);
  // Both timeouts stay well under the 30 s the kill test allows for a whole cut download.
  options.connect_timeout = milliseconds(5000);
  options.call_timeout = milliseconds(20'000);
  return options;
}

// Every file of a folder tree with its bytes, by relative path.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  // A missing folder gives an empty map, so two runs that wrote nothing compare equal.
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = ReadFileBytes(entry.path()).value_or("");
  return files;
}

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    // A deterministic two-day weekend (seed 1) of the emulated service, regenerated for each test.
    options.from = sys_days{year{2026} / June / 6};
    options.to = sys_days{year{2026} / June / 7};
    options.seed = 1;
    std::string error;
    ASSERT_TRUE(sim::GenerateService(options, service_, &error)) << error;
    token_file_ = token_dir_.path() / "token";
    ASSERT_TRUE(WriteFileAtomic(token_file_, std::string(kToken) + "\n", &error)) << error;
    // The token file is made readable by its owner alone, since the bridge refuses a token file
    // others can read.
    fs::permissions(token_file_, fs::perms::owner_read | fs::perms::owner_write);
  }

  // A bridge over the weekend's service with its clock standing still at `clock`.
  std::unique_ptr<BridgeProcess> StartBridge(const std::string& clock,
                                             std::vector<std::string> more = {}) {
    // Port 0 lets the system pick a free port, which is then read from the bridge's "listening on"
    // line. Speed 0 keeps the bridge's clock still.
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--service", service_.string(),
                                  "--clock", clock, "--speed", "0", "--token-file",
                                  token_file_.string()};
    args.insert(args.end(), more.begin(), more.end());
    auto bridge = std::make_unique<BridgeProcess>(args);
    // EXPECT rather than ASSERT because the helper returns a value; a bridge that did not start
    // shows its log.
    EXPECT_GT(bridge->port(), 0) << bridge->Log();
    return bridge;
  }

  test::CliRun Direct(const fs::path& app, std::vector<std::string> args, const std::string& clock) {
    args.insert(args.begin(), {"--app-dir", app.string()});
    // The direct run uses the same service and clock as the bridged one, so their outputs can be
    // compared byte for byte.
    args.insert(args.end(), {"--service", service_.string(), "--clock", clock, "--speed", "0"});
    return test::RunCli(args);
  }
  test::CliRun Bridged(const fs::path& app, std::vector<std::string> args, const std::string& url,
                       const std::string& clock) {
    // --jvlink sends the CLI's JV-Link calls to the bridge, and the CLI presents the same token
    // file.
    args.insert(args.begin(), {"--app-dir", app.string(), "--jvlink", url});
    args.insert(args.end(), {"--token-file", token_file_.string(), "--clock", clock, "--speed", "0"});
    return test::RunCli(args);
  }

  test::TempDir service_dir_;
  // service_dir_ is declared before service_, so it exists when service_ is built from its path.
  fs::path service_ = service_dir_.path() / "service";
  test::TempDir token_dir_;
  fs::path token_file_;
  test::TempDir direct_;
  test::TempDir bridged_;
};

TEST_F(BridgeTest, DownloadOddsAndResultsGiveTheDayFilesOfTheDirectRun) {
  struct Step {
    std::vector<std::string> args;
    const char* clock;
  };
  const Step steps[] = {
      {{"download", "--from", kFromTime}, kFridayEvening},
      {{"odds", "--day", kSaturday, "--races", "all"}, "2026-06-06 09:40"},
      {{"odds", "--day", kSaturday, "--races", "all"}, "2026-06-06 14:05"},
      {{"results", "--day", kSaturday}, "2026-06-06 17:30"},
      {{"video", "--day", kSaturday, "--race", "3"}, "2026-06-06 17:30"},
  };
  // Each step runs in the same two app folders in turn, so later steps build on the files earlier
  // ones left. Each bridged step gets a fresh bridge at that step's clock.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args[0] + " at " + step.clock);
    const test::CliRun direct = Direct(direct_.path(), step.args, step.clock);
    ASSERT_EQ(direct.exit_code, 0) << direct.err;
    std::unique_ptr<BridgeProcess> bridge = StartBridge(step.clock);
    const test::CliRun bridged = Bridged(bridged_.path(), step.args, bridge->url(), step.clock);
    EXPECT_EQ(bridged.exit_code, 0) << bridged.err;
    EXPECT_EQ(bridged.out, direct.out);
    EXPECT_EQ(bridged.err, direct.err);
    // Standard output, standard error and every Data file must be the same byte for byte.
    EXPECT_EQ(Files(bridged_.path() / "Data"), Files(direct_.path() / "Data"));
    // The token must never appear in the bridge's log.
    EXPECT_EQ(bridge->Log().find(kToken), std::string::npos);
  }
}

// Sits between the CLI and a bridge, passing frames both ways, and kills the bridge instead of
// passing on the first batch of reads after one that crossed a file switch: the bridge dies in the
// middle of the download, after the first file's records were stored.
class KillingRelay {
 public:
  // The acceptor is bound on loopback in the initializer list, before the thread starts, so port()
  // is valid as soon as the relay exists.
  KillingRelay(int bridge_port, BridgeProcess& bridge)
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        bridge_port_(bridge_port), bridge_(bridge) {
    thread_ = std::thread([this] { Run(); });
  }
  ~KillingRelay() {
    io_.stop();
    thread_.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }
  bool killed() const { return killed_; }

 private:
  void Run() {
    std::error_code ec;
    tcp::socket client(io_), upstream(io_);
    acceptor_.accept(client, ec);
    if (ec) return;
    upstream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                   static_cast<unsigned short>(bridge_port_)), ec);
    if (ec) return;
    bridge::FrameReader from_client, from_bridge;
    bool switched = false;
    // Strictly one call, then one reply. This matches the bridge's rule against frames sent ahead
    // of a reply, and the cap keeps a runaway loop finite.
    for (int exchanges = 0; exchanges < 100'000; ++exchanges) {
      std::optional<bridge::Frame> call = ReadOne(client, from_client);
      if (!call) return;
      asio::write(upstream, asio::buffer(bridge::EncodeFrame(*call)), ec);
      std::optional<bridge::Frame> reply = ReadOne(upstream, from_bridge);
      if (!reply || ec) return;
      const bool batch = call->type == bridge::FrameType::kCall && !call->ints.empty() &&
                         call->ints[0] == static_cast<int>(bridge::Operation::kReadBatch);
      // The kill is checked before this reply is scanned for a switch. The batch whose reply
      // crossed the file switch is still passed on, and only the next batch is cut.
      if (batch && switched) {
        bridge_.Kill();
        killed_ = true;
        // Returning destroys both local sockets, so the CLI sees its connection drop mid-download.
        return;  // both sockets close
      }
      // In a batch reply each record has two ints after the count; the odd positions 1, 3, 5… hold
      // each record's code.
      for (size_t i = 1; batch && i < reply->ints.size(); i += 2)
        if (reply->ints[i] == jv::kFileSwitch) switched = true;
      asio::write(client, asio::buffer(bridge::EncodeFrame(*reply)), ec);
      if (ec) return;
    }
  }
  static std::optional<bridge::Frame> ReadOne(tcp::socket& s, bridge::FrameReader& reader) {
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
      // Frames already buffered by an earlier read are returned before the socket is read again.
      if (std::optional<bridge::Frame> f = reader.Next()) return f;
      std::error_code ec;
      const size_t n = s.read_some(asio::buffer(chunk), ec);
      // A socket error or a bad frame ends the relay; Run then returns and closes both sides.
      if (ec || reader.Append(std::string_view(chunk.data(), n)) != bridge::FrameReader::Status::kOk)
        return std::nullopt;
    }
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  int bridge_port_;
  BridgeProcess& bridge_;
  // Atomic because the relay's thread sets it while the test thread reads it.
  std::atomic<bool> killed_{false};
  std::thread thread_;
};

// Every line of a day file is whole: the same length, ending in CR LF.
void ExpectWhole(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(bytes.empty());
    // The first CR LF gives the line width. With none, npos + 2 wraps to 1, which the next check
    // rejects.
    const size_t width = bytes.find("\r\n") + 2;
    ASSERT_GT(width, 2u);
    // A truncated last line leaves a size that is not a multiple of the width.
    EXPECT_EQ(bytes.size() % width, 0u);
    for (size_t at = 0; at + width <= bytes.size(); at += width)
      EXPECT_EQ(bytes.compare(at + width - 2, 2, "\r\n"), 0) << "line at " << at;
  }
}

TEST_F(BridgeTest, ABridgeKilledInTheMiddleOfADownloadLosesNothingAndTheNextRunCompletes) {
  const std::vector<std::string> download{"download", "--from", kFromTime};
  const test::CliRun direct = Direct(direct_.path(), download, kFridayEvening);
  ASSERT_EQ(direct.exit_code, 0) << direct.err;

  {
    std::unique_ptr<BridgeProcess> bridge = StartBridge(kFridayEvening);
    KillingRelay relay(bridge->port(), *bridge);
    const auto started = steady_clock::now();
    // The CLI connects to the relay, which forwards to the bridge until it kills it.
    const test::CliRun cut = Bridged(bridged_.path(), download,
                                     "tcp://127.0.0.1:" + std::to_string(relay.port()),
                                     kFridayEvening);
    EXPECT_LT(steady_clock::now() - started, seconds(30));  // no hang (the call limit is 90 s)
    // If the download never crossed a file switch before ending, the test cannot check a kill, so
    // it stops here.
    ASSERT_TRUE(relay.killed()) << "the download ended before the bridge could be killed";
    EXPECT_NE(cut.exit_code, 0);
    // The read loop's own report of a failed download.
    EXPECT_NE((cut.out + cut.err).find(Cp932ToUtf8Lossy(std::string(CP932("JVReadエラー:")) +
                                            JvResultText("JVRead", jv::kDownloadFailed))),
              std::string::npos)
        << cut.out << cut.err;
    const std::map<std::string, std::string> left = Files(bridged_.path() / "Data");
    // Whatever was stored before the kill is kept, made of whole lines only, with no temporary
    // file left behind.
    EXPECT_FALSE(left.empty()) << "the first file's records were stored before the kill";
    ExpectWhole(left);
    for (const auto& [name, bytes] : left)
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }

  std::unique_ptr<BridgeProcess> next = StartBridge(kFridayEvening);
  // The second run starts from the files the cut run left, and must end with exactly the direct
  // run's files and output.
  const test::CliRun again = Bridged(bridged_.path(), download, next->url(), kFridayEvening);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, direct.out);
  EXPECT_EQ(Files(bridged_.path() / "Data"), Files(direct_.path() / "Data"));
}

TEST_F(BridgeTest, BadClientsAreRefusedAndLoggedWhileTheBridgeServesOn) {
  std::unique_ptr<BridgeProcess> bridge = StartBridge(kFridayEvening);
  // Only the header and 64 bytes are sent; the bridge refuses on the announced 2 MiB.
  std::string oversized_header("\x00\x20\x00\x00", 4);  // 2 MiB announced
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"no token", bridge::EncodeFrame(bridge::HelloFrame("")), "refused: no token"},
      {"wrong token", bridge::EncodeFrame(bridge::HelloFrame("0123456789abcdef-bridge-test-tokeX")),
       "refused: wrong token"},
      {"oversized frame", oversized_header + std::string(64, 'x'), "refused: oversized frame"},
      {"garbled frame", std::string("\x00\x00\x00\x03\x7f\x01\x02", 7), "refused: garbled frame"},
      {"call before the hello",
       bridge::EncodeFrame(bridge::CallFrame(bridge::Operation::kStatus)),
       "refused: a frame before the hello"},
      {"other protocol version",
       bridge::EncodeFrame(bridge::Frame{bridge::FrameType::kHello, {7}, {kToken}}),
       "refused: protocol version 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each bad client gets its own connection; the bridge sends one Refused frame, then closes.
    const RawExchange exchange = SendRaw(bridge->port(), {c.bytes});
    EXPECT_TRUE(exchange.closed);
    ASSERT_EQ(exchange.frames.size(), 1u);
    EXPECT_EQ(exchange.frames[0].type, bridge::FrameType::kRefused);
    // The refusal is logged under the client's address and port, so each case finds its own line.
    EXPECT_TRUE(bridge->LogHas("127.0.0.1:" + std::to_string(exchange.local_port) + ": " +
                               c.logged))
        << bridge->Log();
  }
  // After a good hello: a call of no operation, and frames sent ahead of the reply.
  struct AfterHello {
    std::vector<std::string> messages;
    size_t refused_at;
    const char* logged;
  };
  const std::string hello = bridge::EncodeFrame(bridge::HelloFrame(kToken));
  const std::string status = bridge::EncodeFrame(bridge::CallFrame(bridge::Operation::kStatus));
  // refused_at is the index of the Refused frame. Hello and status in one write gives index 0,
  // because the status arrives before the welcome. Two statuses after the welcome give index 1.
  const AfterHello after_hello[] = {
      {{hello, bridge::EncodeFrame(bridge::Frame{bridge::FrameType::kCall, {42}, {}})}, 1,
       "refused: a call that does not fit its operation"},
      {{hello + status}, 0, "refused: frames sent ahead of the reply"},
      {{hello, status + status}, 1, "refused: frames sent ahead of the reply"},
  };
  for (const AfterHello& c : after_hello) {
    SCOPED_TRACE(c.logged);
    const RawExchange exchange = SendRaw(bridge->port(), c.messages);
    EXPECT_TRUE(exchange.closed);
    ASSERT_EQ(exchange.frames.size(), c.refused_at + 1);
    EXPECT_EQ(exchange.frames[c.refused_at].type, bridge::FrameType::kRefused);
    EXPECT_TRUE(bridge->LogHas("127.0.0.1:" + std::to_string(exchange.local_port) + ": " +
                               c.logged))
        << bridge->Log();
  }
  // The next good client is served.
  {
    // The scope ends the good client's session before the wrong-token client tries.
    RemoteJvLink link(Remote(bridge->port()));
    EXPECT_EQ(link.JVInit(jv::kSoftwareId), jv::kOk) << link.last_error();
    int read_count = 0, download_count = 0;
    std::string stamp;
    EXPECT_EQ(link.JVOpen("RACE", "20260601000000", 2, read_count, download_count, stamp),
              jv::kOk);
    EXPECT_EQ(read_count, 3);
    EXPECT_EQ(link.JVClose(), jv::kOk);
  }
  EXPECT_EQ(bridge->Log().find(kToken), std::string::npos) << "the token is never logged";

  // And a client with the wrong token learns why through the program's error code.
  RemoteJvLink wrong(Remote(bridge->port(), "not-the-token-at-all"));
  // (the bridge may still be ending the good client's session: busy until then)
  EXPECT_TRUE(WaitFor([&] {
    return wrong.JVInit(jv::kSoftwareId) == jv::kInternalError &&
           wrong.last_error().find("busy") == std::string::npos &&
           wrong.last_error().find("another client") == std::string::npos;
  }));
  EXPECT_NE(wrong.last_error().find("wrong token"), std::string::npos) << wrong.last_error();
}

TEST_F(BridgeTest, OneClientAtATime) {
  std::unique_ptr<BridgeProcess> bridge = StartBridge(kFridayEvening);
  // A connection that never says hello does not keep the client out.
  asio::io_context io;
  tcp::socket silent(io);
  silent.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                               static_cast<unsigned short>(bridge->port())));
  // Waiting for the log line ensures the silent connection is open before the real client arrives.
  ASSERT_TRUE(bridge->LogHas("127.0.0.1:" + std::to_string(silent.local_endpoint().port()) +
                             ": connected"));

  auto first = std::make_unique<RemoteJvLink>(Remote(bridge->port()));
  ASSERT_EQ(first->JVInit(jv::kSoftwareId), jv::kOk) << first->last_error();

  RemoteJvLink second(Remote(bridge->port()));
  // The second client gets kInternalError, with the busy refusal in last_error.
  EXPECT_EQ(second.JVInit(jv::kSoftwareId), jv::kInternalError);
  EXPECT_NE(second.last_error().find("another client is being served"), std::string::npos)
      << second.last_error();
  EXPECT_EQ(first->JVMVCheck("202606060501"), jv::kNoVideo) << "the first is still served";

  // Destroying the first link closes its connection; the second is then retried until it is
  // served.
  first.reset();  // its connection closes
  EXPECT_TRUE(WaitFor([&] { return second.JVInit(jv::kSoftwareId) == jv::kOk; }))
      << bridge->Log();
}

TEST_F(BridgeTest, AHungWorkerIsReplacedAndTheCycleEndsWithAnError) {
  // A one-second call limit, which the log reports as 1000 ms.
  std::unique_ptr<BridgeProcess> bridge = StartBridge(kFridayEvening, {"--call-limit", "1"});
  RemoteJvLink link(Remote(bridge->port()));
  ASSERT_EQ(link.JVInit(jv::kSoftwareId), jv::kOk);
  // JVInit made the bridge start a worker; its id is read from the log.
  const pid_t worker = bridge->LastWorker();
  ASSERT_GT(worker, 0) << bridge->Log();
  // SIGSTOP freezes the worker without ending it, so only the call limit can notice.
  ASSERT_EQ(kill(worker, SIGSTOP), 0);  // the control stops answering

  int read_count = 0, download_count = 0;
  std::string stamp;
  const auto started = steady_clock::now();
  EXPECT_EQ(link.JVOpen("RACE", "20260601000000", 2, read_count, download_count, stamp),
            jv::kInternalError);
  // The limit is 1 s; 15 s bounds the whole failure, including the worker's replacement.
  EXPECT_LT(steady_clock::now() - started, seconds(15));
  EXPECT_EQ(link.JVStatus(), jv::kDownloadFailed) << "the cycle is over";
  EXPECT_EQ(link.JVClose(), jv::kOk);
  EXPECT_TRUE(bridge->LogHas("JVOpen did not return within 1000 ms: worker " +
                             std::to_string(worker) + " killed"))
      << bridge->Log();
  // Signal 0 only checks that the process exists; the stopped worker must be gone.
  EXPECT_NE(kill(worker, 0), 0) << "the hung worker is gone";

  // The next cycle reconnects, repeats JVInit on a new worker and runs.
  EXPECT_EQ(link.JVOpen("RACE", "20260601000000", 2, read_count, download_count, stamp), jv::kOk)
      << link.last_error();
  EXPECT_NE(bridge->LastWorker(), worker);
  EXPECT_EQ(read_count, 3);
  EXPECT_EQ(link.JVClose(), jv::kOk);
}

TEST_F(BridgeTest, ANetworkFailureIsAnErrorCodeOfTheProgram) {
  // Nothing listens on a port just freed.
  int free_port = 0;
  {
    // The acceptor closes at the end of the scope, leaving a port on which nothing listens.
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    free_port = acceptor.local_endpoint().port();
  }
  RemoteJvLink nobody(Remote(free_port));
  EXPECT_EQ(nobody.JVInit(jv::kSoftwareId), jv::kServerNotFound);
  int read_count = 0, download_count = 0;
  std::string stamp;
  EXPECT_EQ(nobody.JVOpen("RACE", "20260601000000", 2, read_count, download_count, stamp),
            jv::kServerNotFound);
  // Closing never-opened links still succeeds.
  EXPECT_EQ(nobody.JVClose(), jv::kOk);

  const test::CliRun run = Bridged(bridged_.path(), {"download", "--from", kFromTime},
                                   "tcp://127.0.0.1:" + std::to_string(free_port), kFridayEvening);
  // The bridged download fails with exit code 1 and prints the code on standard error.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("-411"), std::string::npos) << run.err;
}

// The window initialises JV-Link once, when it is first shown: a bridge started after that failed
// JVInit serves the next open with the identifier given then.
TEST_F(BridgeTest, ABridgeStartedAfterAFailedJVInitServesTheNextOpen) {
  int free_port = 0;
  {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    free_port = acceptor.local_endpoint().port();
  }
  RemoteJvLink link(Remote(free_port));
  // The failed JVInit keeps the identifier given to it, for the next open.
  ASSERT_EQ(link.JVInit(jv::kSoftwareId), jv::kServerNotFound);
  // The bridge is started on the very port the link was given.
  BridgeProcess bridge({"--listen", "127.0.0.1:" + std::to_string(free_port), "--service",
                        service_.string(), "--clock", kFridayEvening, "--speed", "0",
                        "--token-file", token_file_.string()});
  ASSERT_EQ(bridge.port(), free_port) << bridge.Log();
  int read_count = 0, download_count = 0;
  std::string stamp;
  // This JVOpen succeeds with no new JVInit from the test.
  EXPECT_EQ(link.JVOpen("RACE", "20260601000000", 2, read_count, download_count, stamp), jv::kOk)
      << link.last_error();
  EXPECT_EQ(read_count, 3);
  EXPECT_EQ(link.JVClose(), jv::kOk);
}

TEST_F(BridgeTest, ListeningRules) {
  const fs::path open_token = token_dir_.path() / "open-token";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(open_token, std::string(kToken) + "\n", &error));
  // Group and others may read this token file, which the bridge refuses with a chmod hint.
  fs::permissions(open_token, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
  const fs::path short_token = token_dir_.path() / "short-token";
  // Three bytes, under the 16-byte minimum.
  ASSERT_TRUE(WriteFileAtomic(short_token, "abc\n", &error));
  fs::permissions(short_token, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"any address without a token", {"--listen", "0.0.0.0:0"}, "needs --token-file"},
      {"a token file others can read",
       {"--listen", "127.0.0.1:0", "--token-file", open_token.string()}, "chmod 600"},
      {"a short token", {"--listen", "127.0.0.1:0", "--token-file", short_token.string()},
       "16 to 256 bytes"},
      {"a host name", {"--listen", "example.org:7370"}, "with an IP address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--service", service_.string()});
    BridgeProcess bridge(args);
    // A refusing bridge prints no "listening on" line, so port stays 0, and it exits with code 2
    // within 10 s.
    EXPECT_EQ(bridge.port(), 0);
    EXPECT_EQ(bridge.Wait(), 2);
    EXPECT_NE(bridge.Log().find(c.message), std::string::npos) << bridge.Log();
  }
}

}  // namespace
}  // namespace torvane
#endif  // !_WIN32
