// A loopback port nothing listens on: the system picks a free one for a moment and it is let go,
// so a connection to it is refused at once.
#pragma once

#include <asio.hpp>
#include <string>

namespace torvane::test {

inline int UnusedLoopbackPort() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

inline std::string UnusedBridgeUrl() {
  return "tcp://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
}

}  // namespace torvane::test
