// The bridge's network side: one TCP listener, one client served at a time, the hello and its
// token checked before anything else, every call passed to a worker process under a time limit,
// and every refused connection logged with the peer's address (never the token).
//
// A worker is started for every accepted client and ends with it, so each client finds a fresh
// JV-Link with no cycle open. A connection becomes the client once its hello is good; one whose
// good hello arrives while a client is served gets a kRefused frame (busy) and is closed, and so
// does a connection while eight others are still waiting for their hello (10 seconds at most). A call the worker does not answer within the limit kills the worker;
// the client gets a kFailure frame (jv::kInternalError) and its connection is closed, and the next
// client gets a new worker.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <asio.hpp>

namespace torvane::bridge {

struct ServerOptions {
  asio::ip::tcp::endpoint listen;
  std::optional<std::string> token;  // none: no token asked for (loopback only)
  // The worker's command line (without the executable), made afresh for every worker.
  std::function<std::vector<std::string>()> worker_arguments;
  std::chrono::milliseconds call_limit{60'000};
  std::chrono::milliseconds hello_limit{10'000};
};

// Listens and serves until the process ends. Prints "listening on ADDRESS:PORT" on standard
// output once the socket listens (the port the system chose for port 0). Returns non-zero when it
// cannot listen.
int RunServer(const ServerOptions& options);

}  // namespace torvane::bridge
