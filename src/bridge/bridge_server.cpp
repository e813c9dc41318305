/*
 * Runs the bridge's TCP side on one asio io_context. Server accepts connections, counts those
 * still awaiting a hello and holds the one claimed session as a weak_ptr. Each Session moves from
 * kHello through kReady and kCalling back to kReady for every call, and ends in kDone. Its pending
 * operations and timer each hold a shared_from_this, so the session lives until the last handler
 * returns. The timer generation and the state make stale handlers return without acting.
 */
#include "bridge/bridge_server.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

#include "acquire/bridge_protocol.h"
#include "acquire/jv_link.h"
#include "bridge/worker_process.h"

namespace torvane::bridge {
namespace {

using asio::ip::tcp;

// Gives "address:port", with an IPv6 address in brackets such as "[::1]:5000"; when the remote
// endpoint cannot be read, a fixed placeholder.
std::string Peer(const tcp::socket& socket) {
  std::error_code ec;
  const tcp::endpoint e = socket.remote_endpoint(ec);
  if (ec) return "(unknown peer)";
  const std::string address = e.address().to_string();
  return (e.address().is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(e.port());
}

// Each line is stamped in UTC, for example "2000-01-01T00:00:00Z".
void Log(const std::string& peer, const std::string& text) {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s torvane-bridge: %s: %s\n", stamp, peer.c_str(), text.c_str());
  std::fflush(stderr);
}

class Server;

// One accepted connection, from its hello to its end.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // peer_ is built from socket_ after the move. This relies on socket_ being declared before peer_
  // in the class.
  Session(Server& server, asio::io_context& io, tcp::socket socket)
      : server_(server), io_(io), socket_(std::move(socket)), peer_(Peer(socket_)), timer_(io) {}

  const std::string& peer() const { return peer_; }
  void Start();
  // Sends a kRefused frame, logs the refusal and closes the connection.
  void Refuse(RefusalReason reason, const std::string& why);

 private:
  enum class State { kHello, kReady, kCalling, kDone };

  void ReadClient();
  void OnClientFrame(Frame frame);
  void OnHello(const Frame& frame);
  void CallWorker(const Frame& call);
  void ReadWorker();
  void OnWorkerTimeout();
  void SendToClient(const Frame& frame, bool then_close);
  void ArmTimer(std::chrono::milliseconds limit, void (Session::*on_expiry)());
  void Finish(const std::string& why);
  void LeaveHelloWait();

  Server& server_;
  asio::io_context& io_;
  tcp::socket socket_;
  std::string peer_;
  asio::steady_timer timer_;
  // Bumped by every arm, answer, refusal and finish. A timer handler whose captured generation no
  // longer matches returns without acting.
  unsigned timer_generation_ = 0;
  State state_ = State::kHello;
  FrameReader client_reader_;
  FrameReader worker_reader_;
  // Buffers, reusable readers and encoded frames stay members so they outlive the async reads and
  // writes that use them. One write at a time per direction is enough because the protocol carries
  // one call at a time.
  std::array<char, 64 * 1024> client_chunk_{};
  std::array<char, 64 * 1024> worker_chunk_{};
  std::string to_client_;
  std::string to_worker_;
  std::unique_ptr<WorkerProcess> worker_;
  // The operation number of the call in flight: its reply is checked against it, and a hang or
  // broken worker is logged by its name.
  std::int32_t operation_ = 0;
  bool waiting_for_hello_ = false;  // counted among the server's connections awaiting a hello
};

class Server {
 public:
  Server(asio::io_context& io, const ServerOptions& options)
      : io_(io), options_(options), acceptor_(io), retry_(io) {}

  // Each step runs only if the one before succeeded. The endpoint is read back after binding, so
  // port 0 prints the port the system picked.
  bool Listen() {
    std::error_code ec;
    acceptor_.open(options_.listen.protocol(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(options_.listen, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      std::fprintf(stderr, "torvane-bridge: cannot listen on %s:%u: %s\n",
                   options_.listen.address().to_string().c_str(), options_.listen.port(),
                   ec.message().c_str());
      return false;
    }
    const tcp::endpoint bound = acceptor_.local_endpoint(ec);
    const std::string address = bound.address().to_string();
    std::printf("listening on %s:%u\n",
                (bound.address().is_v6() ? "[" + address + "]" : address).c_str(), bound.port());
    std::fflush(stdout);
    Accept();
    return true;
  }

  const ServerOptions& options() const { return options_; }
  // A connection that presented the right token: true when it becomes the client served, false
  // when another one is.
  bool Claim(const std::shared_ptr<Session>& session) {
    // A live active session blocks the claim. Ended clears it when that session finishes.
    if (active_.lock()) return false;
    active_ = session;
    return true;
  }
  void HelloOver() { --waiting_for_hello_; }
  void Ended(const Session* session) {
    // Only the claimed session releases the claim, so a refused or hello-stage session ending
    // leaves the served client in place.
    if (active_.lock().get() == session) active_.reset();
  }

 private:
  void Accept() {
    // Accept re-arms itself after each accepted connection. After a failure it re-arms from a 200
    // ms retry timer instead.
    acceptor_.async_accept([this](const std::error_code& ec, tcp::socket socket) {
      if (ec) {
        // Out of descriptors or the like: try again shortly instead of spinning.
        std::fprintf(stderr, "torvane-bridge: accept failed: %s\n", ec.message().c_str());
        retry_.expires_after(std::chrono::milliseconds(200));
        retry_.async_wait([this](const std::error_code&) { Accept(); });
        return;
      }
      auto session = std::make_shared<Session>(*this, io_, std::move(socket));
      // Connections become the client only once their hello is good, so that a connection that
      // says nothing cannot keep the client out; only so many may wait for their hello at once.
      if (waiting_for_hello_ >= kMaxWaitingForHello) {
        // This session never counted itself as waiting, so its Finish does not lower the counter.
        session->Refuse(RefusalReason::kBusy, "too many connections waiting for their hello");
      } else {
        // Paired with the session's own flag set in Start: LeaveHelloWait lowers this counter
        // once, after a good hello or at Finish.
        ++waiting_for_hello_;
        session->Start();
      }
      Accept();
    });
  }

  asio::io_context& io_;
  const ServerOptions& options_;
  tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  static constexpr int kMaxWaitingForHello = 8;
  std::weak_ptr<Session> active_;
  int waiting_for_hello_ = 0;
};

void Session::Start() {
  waiting_for_hello_ = true;
  std::error_code ignored;
  socket_.set_option(asio::socket_base::keep_alive(true), ignored);  // a vanished client ends
  socket_.set_option(tcp::no_delay(true), ignored);
  Log(peer_, "connected");
  // OnWorkerTimeout handles both limits: in kHello it refuses with kHelloTimeout.
  ArmTimer(server_.options().hello_limit, &Session::OnWorkerTimeout);
  ReadClient();
}

// Setting a new expiry cancels the previous wait. An expiry already queued is stopped by the
// generation check, and any expiry after the session is done is ignored.
void Session::ArmTimer(std::chrono::milliseconds limit, void (Session::*on_expiry)()) {
  const unsigned generation = ++timer_generation_;
  timer_.expires_after(limit);
  timer_.async_wait([self = shared_from_this(), generation, on_expiry](const std::error_code& ec) {
    if (ec || generation != self->timer_generation_ || self->state_ == State::kDone) return;
    (self.get()->*on_expiry)();
  });
}

// kDone is set before the send so pending reads and timers stop acting. The connection closes once
// the frame is written, whether or not the write succeeds.
void Session::Refuse(RefusalReason reason, const std::string& why) {
  Log(peer_, "refused: " + why);
  state_ = State::kDone;
  ++timer_generation_;
  SendToClient(RefusedFrame(reason, why), /*then_close=*/true);
}

void Session::ReadClient() {
  // Frames can span chunks: reading continues until the reader holds a whole frame. Once a frame
  // is taken, reading stops until the reply is sent.
  socket_.async_read_some(
      asio::buffer(client_chunk_), [self = shared_from_this()](const std::error_code& ec, size_t n) {
        if (self->state_ == State::kDone) return;
        if (ec) {
          self->Finish(self->state_ == State::kHello ? "closed before its hello" : "disconnected");
          return;
        }
        self->client_reader_.Append(std::string_view(self->client_chunk_.data(), n));
        if (self->client_reader_.status() == FrameReader::Status::kBad) {
          self->Refuse(RefusalReason::kBadFrame, self->client_reader_.error());
          return;
        }
        if (std::optional<Frame> frame = self->client_reader_.Next()) {
          // The protocol is one call at a time: anything sent after it before the reply is a
          // client that does not follow it.
          if (self->client_reader_.pending() > 0 || self->client_reader_.Next()) {
            self->Refuse(RefusalReason::kBadFrame, "frames sent ahead of the reply");
            return;
          }
          self->OnClientFrame(std::move(*frame));
          return;
        }
        self->ReadClient();
      });
}

void Session::OnClientFrame(Frame frame) {
  if (state_ == State::kHello) {
    OnHello(frame);
    return;
  }
  // After the hello, every frame must be a call that IsValidCall accepts; anything else ends the
  // connection.
  if (!IsValidCall(frame)) {
    Refuse(RefusalReason::kBadFrame, frame.type == FrameType::kCall
                                         ? "a call that does not fit its operation"
                                         : "a frame that is not a call");
    return;
  }
  CallWorker(frame);
}

void Session::OnHello(const Frame& frame) {
  if (frame.type != FrameType::kHello) {
    Refuse(RefusalReason::kBadFrame, "a frame before the hello");
    return;
  }
  // A hello carries exactly one int, the protocol version, and one byte string, the token, of at
  // most kMaxTokenBytes.
  if (frame.ints.size() != 1 || frame.bytes.size() != 1 ||
      frame.bytes[0].size() > kMaxTokenBytes) {
    Refuse(RefusalReason::kBadFrame, "a garbled hello");
    return;
  }
  if (frame.ints[0] != kProtocolVersion) {
    Refuse(RefusalReason::kBadVersion,
           "protocol version " + std::to_string(frame.ints[0]) + " (this bridge speaks " +
               std::to_string(kProtocolVersion) + ")");
    return;
  }
  // The token is checked only when the server was given one. The refusal texts are fixed, so the
  // presented token never reaches the log.
  if (const std::optional<std::string>& token = server_.options().token) {
    if (frame.bytes[0].empty()) {
      Refuse(RefusalReason::kBadToken, "no token");
      return;
    }
    if (!TokensEqual(frame.bytes[0], *token)) {
      Refuse(RefusalReason::kBadToken, "wrong token");
      return;
    }
  }
  // The hello stage ends here whether or not the claim succeeds, freeing a waiting slot for the
  // next connection.
  LeaveHelloWait();
  if (!server_.Claim(shared_from_this())) {
    Refuse(RefusalReason::kBusy, "another client is being served");
    return;
  }
  std::string error;
  // The worker starts only after the claim. Its start error is logged and the client gets only a
  // generic busy refusal.
  worker_ = WorkerProcess::Start(io_, server_.options().worker_arguments(), error);
  if (!worker_) {
    Log(peer_, error);
    Refuse(RefusalReason::kBusy, "the bridge cannot start its JV-Link worker");
    return;
  }
  Log(peer_, "accepted; worker " + std::to_string(worker_->id()) + " started");
  state_ = State::kReady;
  // Voids the hello timer, so no hello timeout can fire once the welcome goes out.
  ++timer_generation_;
  timer_.cancel();
  SendToClient(Frame{FrameType::kWelcome, {kProtocolVersion}, {}}, false);
}

void Session::CallWorker(const Frame& call) {
  // kCalling is set before the write so the write, read and timeout handlers all agree on which
  // call is in flight. The call limit covers both the write and the reply.
  state_ = State::kCalling;
  operation_ = call.ints[0];
  to_worker_ = EncodeFrame(call);
  ArmTimer(server_.options().call_limit, &Session::OnWorkerTimeout);
  asio::async_write(worker_->channel(), asio::buffer(to_worker_),
                    [self = shared_from_this()](const std::error_code& ec, size_t) {
                      // The timeout or a finish may have moved the state on while the write was
                      // pending; this stale completion then does nothing.
                      if (self->state_ != State::kCalling) return;
                      if (ec) {
                        Log(self->peer_, "worker channel broke: " + ec.message());
                        self->SendToClient(FailureFrame(jv::kInternalError, "the worker ended"),
                                           true);
                        return;
                      }
                      self->ReadWorker();
                    });
}

void Session::ReadWorker() {
  worker_->channel().async_read_some(
      asio::buffer(worker_chunk_), [self = shared_from_this()](const std::error_code& ec, size_t n) {
        if (self->state_ != State::kCalling) return;
        if (ec) {
          Log(self->peer_, "the worker ended during " +
                               std::string(OperationName(self->operation_)));
          self->SendToClient(FailureFrame(jv::kInternalError, "the worker ended"), true);
          return;
        }
        // The reply may arrive over several reads: Next yields nothing until it is whole. A
        // complete reply must also fit the operation that was called.
        self->worker_reader_.Append(std::string_view(self->worker_chunk_.data(), n));
        std::optional<Frame> reply = self->worker_reader_.Next();
        if (self->worker_reader_.status() == FrameReader::Status::kBad ||
            (reply && !IsValidReply(self->operation_, *reply))) {
          Log(self->peer_, "the worker's reply is malformed");
          self->SendToClient(FailureFrame(jv::kInternalError, "the worker failed"), true);
          return;
        }
        if (!reply) {
          self->ReadWorker();
          return;
        }
        // Voids the call timer, then forwards the reply unchanged. After writing it, SendToClient
        // goes back to reading the next call.
        ++self->timer_generation_;
        self->timer_.cancel();
        self->state_ = State::kReady;
        self->SendToClient(*reply, false);
      });
}

void Session::OnWorkerTimeout() {
  if (state_ == State::kHello) {
    Refuse(RefusalReason::kHelloTimeout, "no hello in time");
    return;
  }
  // In kReady or kDone an expiry does nothing.
  if (state_ != State::kCalling) return;
  const long id = worker_->id();
  // The pending worker read still holds the session; its handler returns because the state no
  // longer is kCalling.
  worker_->Kill();
  worker_.reset();
  Log(peer_, std::string(OperationName(operation_)) + " did not return within " +
                 std::to_string(server_.options().call_limit.count()) + " ms: worker " +
                 std::to_string(id) + " killed; the next client gets a new worker");
  state_ = State::kReady;  // lets the failure frame go out
  SendToClient(FailureFrame(jv::kInternalError, "the JV-Link call hung; its worker was replaced"),
               true);
}

// With then_close, the session becomes done at once and finishes after the write even if it
// failed. Otherwise a failed write ends the connection and a good one resumes reading the client.
void Session::SendToClient(const Frame& frame, bool then_close) {
  to_client_ = EncodeFrame(frame);
  if (then_close && state_ != State::kDone) state_ = State::kDone;
  asio::async_write(socket_, asio::buffer(to_client_),
                    [self = shared_from_this(), then_close](const std::error_code& ec, size_t) {
                      if (then_close) {
                        self->Finish("");
                        return;
                      }
                      if (ec) {
                        self->Finish("disconnected");
                        return;
                      }
                      self->ReadClient();
                    });
}

// Releases everything the session holds: timer, socket, worker, its hello slot and the server's
// claim. Finishing twice is harmless: the hello slot is guarded by a flag, and the claim is
// cleared only while it is this session's.
void Session::Finish(const std::string& why) {
  if (!why.empty()) Log(peer_, why);
  state_ = State::kDone;
  ++timer_generation_;
  timer_.cancel();
  std::error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
  worker_.reset();  // closes the channel; the worker closes its cycle and ends
  LeaveHelloWait();
  server_.Ended(this);
}

void Session::LeaveHelloWait() {
  // The flag ensures the server's waiting count is lowered at most once per session.
  if (!waiting_for_hello_) return;
  waiting_for_hello_ = false;
  server_.HelloOver();
}

}  // namespace

int RunServer(const ServerOptions& options) {
  asio::io_context io;
  Server server(io, options);
  if (!server.Listen()) return 1;
  // run returns only when no work is left; Accept always re-arms itself, so in practice it serves
  // until the process ends.
  io.run();
  return 0;
}

}  // namespace torvane::bridge
