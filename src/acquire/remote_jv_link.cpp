/*
 * Implements the JvLink operations by sending bridge call frames over one TCP connection and
 * turning replies, timeouts and protocol errors into JV-Link result codes. Connection runs each
 * resolve, write and read to completion against a deadline on its own asio context. RemoteJvLink
 * owns at most one Connection and discards it through Drop on any failure. The flags cycle_open_
 * and cycle_lost_ let the rest of a broken cycle answer locally. sid_ lets Ready reconnect and
 * repeat JVInit. read_ahead_ queues the records of one batch read. Only the opening operations
 * reconnect; JVStatus, JVRead, JVCancel and JVClose never do.
 */
#include "acquire/remote_jv_link.h"

#include <array>
#include <asio.hpp>
#include <charconv>
#include <utility>

namespace torvane {

namespace {
using bridge::Frame;
using bridge::FrameType;
using bridge::Operation;
using Clock = std::chrono::steady_clock;

// The code a call returns when the bridge cannot answer it: JVStatus and JVRead report a failed
// download (-502, which the read loops of the program know), every other operation `otherwise`.
int FailureCode(std::int32_t operation, int otherwise) {
  // The operation code is the call frame's first integer. For example, a timed-out kReadBatch
  // yields kDownloadFailed whatever `otherwise` is, so the read loop sees its usual
  // failed-download code.
  switch (static_cast<Operation>(operation)) {
    case Operation::kStatus:
    case Operation::kRead:
    case Operation::kReadBatch:
      return jv::kDownloadFailed;
    default:
      return otherwise;
  }
}
}  // namespace

std::optional<BridgeAddress> ParseBridgeUrl(std::string_view url) {
  constexpr std::string_view kScheme = "tcp://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  BridgeAddress address;
  std::string_view port;
  if (url.starts_with("[")) {
    const size_t close = url.find(']');
    // The bracket must be followed directly by ':' and at least one character, so "[::1]" alone or
    // "[::1]x80" is rejected.
    if (close == std::string_view::npos || close + 1 >= url.size() || url[close + 1] != ':')
      return std::nullopt;
    // The brackets are stripped here; "[]:80" leaves an empty host, which the check below rejects.
    address.host = std::string(url.substr(1, close - 1));
    port = url.substr(close + 2);
  } else {
    const size_t colon = url.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.host = std::string(url.substr(0, colon));
    port = url.substr(colon + 1);
    // An unbracketed host may not contain ':', so an IPv6 address is only accepted in brackets.
    if (address.host.find(':') != std::string::npos) return std::nullopt;
  }
  // The length limit keeps a long digit string out of from_chars; range is checked below.
  if (address.host.empty() || port.empty() || port.size() > 5) return std::nullopt;
  for (char c : address.host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@') return std::nullopt;
  int number = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole port must be parsed, so "80x" fails, and a sign such as "-1" falls below 1.
  if (ec != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
    return std::nullopt;
  address.port = std::string(port);
  return address;
}

// One TCP connection to the bridge, driven by a private I/O context so that every wait is
// bounded: an operation that is not done by its deadline closes the socket.
struct RemoteJvLink::Connection {
  asio::io_context io;
  asio::ip::tcp::socket socket{io};
  bridge::FrameReader reader;
  // The receive buffer for one read; FrameReader keeps the bytes across reads, so a frame split
  // over several chunks is reassembled.
  std::array<char, 64 * 1024> chunk{};

  // Runs the context until `done` or the deadline. false on timeout (the socket is then closed).
  bool RunUntil(const bool& done, Clock::time_point deadline) {
    // restart is needed because a context that ran out of work stays stopped and would not run
    // handlers again.
    io.restart();
    while (!done) {
      const auto now = Clock::now();
      if (now >= deadline) break;
      // This runs at most one handler and waits no longer than the time left, then the loop checks
      // `done` again.
      io.run_one_for(deadline - now);
    }
    if (done) return true;
    std::error_code ignored;
    // Closing the socket aborts the pending operation.
    socket.close(ignored);
    io.restart();
    // Running the aborted handlers here lets them finish before this returns, since they write to
    // locals of the caller by reference.
    io.run();  // the aborted operations' handlers
    return false;
  }

  // "" on success, else what failed.
  std::string Connect(const BridgeAddress& address, Clock::time_point deadline) {
    asio::ip::tcp::resolver resolver(io);
    bool done = false;
    std::error_code error;
    // The connect is started from the resolve handler, and either failure or the connect's result
    // ends the wait.
    resolver.async_resolve(
        address.host, address.port,
        [&](const std::error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
          if (ec) {
            error = ec;
            done = true;
            return;
          }
          asio::async_connect(socket, results,
                              [&](const std::error_code& ec2, const asio::ip::tcp::endpoint&) {
                                error = ec2;
                                done = true;
                              });
        });
    if (!RunUntil(done, deadline)) {
      resolver.cancel();
      return "connection timed out";
    }
    if (error) return "cannot connect: " + error.message();
    // This disables Nagle's algorithm, so each small call frame goes out at once instead of
    // waiting to be coalesced.
    socket.set_option(asio::ip::tcp::no_delay(true), error);
    return "";
  }

  std::string Write(const Frame& frame, Clock::time_point deadline) {
    // The encoded bytes stay alive until the write's handler has run, because RunUntil returns
    // only after it has.
    const std::string bytes = bridge::EncodeFrame(frame);
    bool done = false;
    std::error_code error;
    asio::async_write(socket, asio::buffer(bytes), [&](const std::error_code& ec, size_t) {
      error = ec;
      done = true;
    });
    if (!RunUntil(done, deadline)) return "timed out";
    if (error) return "connection lost: " + error.message();
    return "";
  }

  // The next frame, or nullopt with `why` set.
  std::optional<Frame> Read(Clock::time_point deadline, std::string& why, bool& malformed) {
    malformed = false;
    for (;;) {
      // A single read can bring several frames, so a frame already buffered is returned without
      // touching the socket.
      if (std::optional<Frame> frame = reader.Next()) return frame;
      if (reader.status() == bridge::FrameReader::Status::kBad) {
        why = "bad reply: " + reader.error();
        // `malformed` lets callers return kServerBadResponse rather than kServerNotFound.
        malformed = true;
        return std::nullopt;
      }
      bool done = false;
      std::error_code error;
      size_t got = 0;
      socket.async_read_some(asio::buffer(chunk), [&](const std::error_code& ec, size_t n) {
        error = ec;
        got = n;
        done = true;
      });
      if (!RunUntil(done, deadline)) {
        why = "timed out";
        return std::nullopt;
      }
      if (error) {
        // eof means the bridge closed its end in an orderly way; any other error is reported with
        // its message.
        why = error == asio::error::eof ? "connection closed by the bridge"
                                        : "connection lost: " + error.message();
        return std::nullopt;
      }
      reader.Append(std::string_view(chunk.data(), got));
    }
  }
};

RemoteJvLink::RemoteJvLink(RemoteJvLinkOptions options) : options_(std::move(options)) {
  // The batch size is clamped to 1..kMaxBatchRecords, so a configured 0 asks for one record per
  // round trip.
  if (options_.read_batch < 1) options_.read_batch = 1;
  if (options_.read_batch > bridge::kMaxBatchRecords) options_.read_batch = bridge::kMaxBatchRecords;
}

RemoteJvLink::~RemoteJvLink() = default;

// Destroying the Connection closes its socket.
void RemoteJvLink::Drop(std::string why) {
  connection_.reset();
  // Queued records belong to the lost connection's cycle.
  read_ahead_.clear();
  // cycle_lost_ is only set while a cycle is open, so a failure outside one does not make the next
  // JVStatus or JVRead return -502.
  if (cycle_open_) cycle_lost_ = true;
  last_error_ = std::move(why);
}

// One deadline covers the connect, the hello and the welcome, so connect_timeout bounds the whole
// handshake. connection_ is set only after a welcome with the right protocol version.
int RemoteJvLink::Connect(bool repeat_init) {
  auto connection = std::make_unique<Connection>();
  const auto deadline = Clock::now() + options_.connect_timeout;
  if (std::string why = connection->Connect(options_.address, deadline); !why.empty()) {
    Drop("bridge " + options_.address.host + ":" + options_.address.port +
                                  ": " + why);
    return jv::kServerNotFound;
  }
  if (std::string why = connection->Write(bridge::HelloFrame(options_.token), deadline);
      !why.empty()) {
    Drop("hello: " + why);
    return jv::kServerNotFound;
  }
  std::string why;
  bool malformed = false;
  std::optional<Frame> reply = connection->Read(deadline, why, malformed);
  if (!reply) {
    Drop("hello: " + why);
    return malformed ? jv::kServerBadResponse : jv::kServerNotFound;
  }
  // A refusal carries one integer and one text. The text is kept in last_error_, and the call
  // returns kInternalError.
  if (reply->type == FrameType::kRefused && reply->ints.size() == 1 && reply->bytes.size() == 1) {
    Drop("refused by the bridge: " + reply->bytes[0]);
    return jv::kInternalError;
  }
  if (reply->type != FrameType::kWelcome || reply->ints.size() != 1 ||
      reply->ints[0] != bridge::kProtocolVersion) {
    Drop("hello: unexpected answer");
    return jv::kServerBadResponse;
  }
  connection_ = std::move(connection);
  // Call has already checked the reply's shape. A failed round trip has already dropped the
  // connection and set `code`.
  if (repeat_init && sid_) {
    const std::string sid = *sid_;
    int code = 0;
    std::optional<Frame> init = Call(bridge::CallFrame(Operation::kInit, {}, {sid}), code);
    if (!init) return code;
    if (init->ints[0] != jv::kOk) {
      // A JVInit the bridge rejects also drops the fresh connection, so the next opening operation
      // tries again.
      Drop("JVInit after reconnecting: " + std::to_string(init->ints[0]));
      return init->ints[0];
    }
  }
  return jv::kOk;
}

int RemoteJvLink::Ready() {
  // A new opening operation starts clean after a lost cycle.
  cycle_lost_ = false;
  if (connection_) return jv::kOk;
  // A missing connection is rebuilt with a repeat of JVInit.
  return Connect(/*repeat_init=*/true);
}

std::optional<Frame> RemoteJvLink::Call(const Frame& request, int& code) {
  const std::int32_t operation = request.ints[0];
  const std::string name(bridge::OperationName(operation));
  if (!connection_) {
    code = FailureCode(operation, jv::kServerNotFound);
    return std::nullopt;
  }
  // One call_timeout covers both the write and the reply.
  const auto deadline = Clock::now() + options_.call_timeout;
  if (std::string why = connection_->Write(request, deadline); !why.empty()) {
    code = FailureCode(operation, jv::kServerNotFound);
    Drop(name + ": " + why);
    return std::nullopt;
  }
  std::string why;
  bool malformed = false;
  std::optional<Frame> reply = connection_->Read(deadline, why, malformed);
  if (!reply) {
    code = FailureCode(operation, malformed ? jv::kServerBadResponse : jv::kServerNotFound);
    Drop(name + ": " + why);
    return std::nullopt;
  }
  // The bridge could not finish the call. Its negative code is passed on, except that status and
  // read calls get -502, and the connection is dropped.
  if (reply->type == FrameType::kFailure && reply->ints.size() == 1 && reply->bytes.size() == 1 &&
      reply->ints[0] < 0) {
    code = FailureCode(operation, reply->ints[0]);
    Drop(name + ": the bridge could not complete the call: " + reply->bytes[0]);
    return std::nullopt;
  }
  // Every failure path drops the connection, so the next opening operation reconnects.
  if (!bridge::IsValidReply(operation, *reply)) {
    code = FailureCode(operation, jv::kServerBadResponse);
    Drop(name + ": the bridge's reply does not fit the call");
    return std::nullopt;
  }
  return reply;
}

int RemoteJvLink::Simple(Operation operation, std::vector<std::string> bytes) {
  int code = 0;
  std::optional<Frame> reply = Call(bridge::CallFrame(operation, {}, std::move(bytes)), code);
  // The first integer of the reply is the operation's result.
  return reply ? reply->ints[0] : code;
}

int RemoteJvLink::JVInit(std::string_view sid) {
  cycle_lost_ = false;
  if (!connection_) {
    if (const int rc = Connect(/*repeat_init=*/false); rc != jv::kOk) {
      // The bridge was not reached: the next connection gives the identifier, so that a bridge
      // started later serves the program without a new JVInit.
      sid_ = std::string(sid);
      return rc;
    }
  }
  const int rc = Simple(Operation::kInit, {std::string(sid)});
  // The identifier is kept when the init succeeded, or when the call lost the connection. If the
  // bridge answered with an error code, sid_ is left as it was.
  if (rc == jv::kOk || !connection_) sid_ = std::string(sid);
  return rc;
}

int RemoteJvLink::JVSetUIProperties() {
  if (const int rc = Ready(); rc != jv::kOk) return rc;
  return Simple(Operation::kSetUIProperties);
}

int RemoteJvLink::JVOpen(std::string_view data_spec, std::string_view from_time, int option,
                         int& read_count, int& download_count, std::string& last_file_timestamp) {
  // Clearing the queue keeps records of an earlier cycle from being handed out in the new one.
  read_ahead_.clear();
  if (const int rc = Ready(); rc != jv::kOk) return rc;
  // JVClose follows every open, also a failed one: the cycle counts as open until then.
  cycle_open_ = true;
  int code = 0;
  std::optional<Frame> reply = Call(
      bridge::CallFrame(Operation::kOpen, {option},
                        {std::string(data_spec), std::string(from_time)}),
      code);
  if (!reply) return code;
  // The reply holds the result, the read count and the download count as integers, and the last
  // file time stamp as its first text. On failure the outputs are left untouched.
  read_count = reply->ints[1];
  download_count = reply->ints[2];
  last_file_timestamp = reply->bytes[0];
  return reply->ints[0];
}

int RemoteJvLink::JVStatus() {
  // The lost-cycle test comes first, because Drop has already cleared connection_ and this must
  // still report -502.
  if (cycle_lost_) return jv::kDownloadFailed;
  if (!connection_) return jv::kNotOpened;
  return Simple(Operation::kStatus);
}

int RemoteJvLink::JVRead(std::string& buffer, int& size, std::string& file_name) {
  // A round trip is made only once the queue is empty; `size` is sent as the caller's buffer size.
  if (read_ahead_.empty()) {
    buffer.clear();
    file_name.clear();
    if (cycle_lost_) return jv::kDownloadFailed;
    if (!connection_) return jv::kNotOpened;
    int code = 0;
    std::optional<Frame> reply =
        Call(bridge::CallFrame(Operation::kReadBatch, {size, options_.read_batch}), code);
    if (!reply) return code;
    // The reply's layout, for n = 2: integers [2, code0, size0, code1, size1] and texts [buffer0,
    // file0, buffer1, file1].
    const std::int32_t n = reply->ints[0];
    for (std::int32_t i = 0; i < n; ++i)
      read_ahead_.push_back(ReadEntry{reply->ints[1 + 2 * i], reply->ints[2 + 2 * i],
                                      std::move(reply->bytes[2 * i]),
                                      std::move(reply->bytes[2 * i + 1])});
  }
  // The oldest queued entry is handed out, so codes arrive in the bridge's order.
  ReadEntry entry = std::move(read_ahead_.front());
  read_ahead_.pop_front();
  buffer = std::move(entry.buffer);
  file_name = std::move(entry.file_name);
  size = entry.size;
  return entry.code;
}

int RemoteJvLink::JVRTOpen(std::string_view data_spec, std::string_view key) {
  read_ahead_.clear();
  if (const int rc = Ready(); rc != jv::kOk) return rc;
  cycle_open_ = true;
  int code = 0;
  std::optional<Frame> reply = Call(
      bridge::CallFrame(Operation::kRTOpen, {}, {std::string(data_spec), std::string(key)}), code);
  return reply ? reply->ints[0] : code;
}

void RemoteJvLink::JVCancel() {
  read_ahead_.clear();
  // Nothing is sent once the cycle is lost or there is no connection.
  if (cycle_lost_ || !connection_) return;
  Simple(Operation::kCancel);
}

int RemoteJvLink::JVClose() {
  read_ahead_.clear();
  // The flags are reset before the call, so even a failed close ends the cycle locally. Because
  // cycle_open_ is already false, a Drop inside the call does not mark a lost cycle.
  cycle_open_ = false;
  cycle_lost_ = false;
  // Without a connection there is no cycle on the bridge: it ended it when the connection went.
  if (!connection_) return jv::kOk;
  return Simple(Operation::kClose);
}

int RemoteJvLink::JVMVCheck(std::string_view key) {
  if (const int rc = Ready(); rc != jv::kOk) return rc;
  return Simple(Operation::kMVCheck, {std::string(key)});
}

int RemoteJvLink::JVMVPlay(std::string_view key) {
  if (const int rc = Ready(); rc != jv::kOk) return rc;
  return Simple(Operation::kMVPlay, {std::string(key)});
}

}  // namespace torvane
