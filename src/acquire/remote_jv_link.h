// A JV-Link served by torvane-bridge on another machine (or another process of this one): the
// ten operations carried over one TCP connection in the frames of acquire/bridge_protocol.h.
//
// The connection is made by JVInit (and again by the first operation of a later cycle once it
// was lost, or when JVInit could not reach the bridge) and begins with the hello and its token. Every round trip has a time limit. A lost
// connection, a timeout, a reply that breaks the protocol or a call the bridge could not complete
// (its worker hung) ends the open cycle: JVStatus and JVRead return jv::kDownloadFailed (-502, the
// failed download their callers already report), the opening operations jv::kServerNotFound
// (-411; jv::kServerBadResponse, -421, for a broken reply; the bridge's code, jv::kInternalError,
// for a call it could not complete); the cycle's remaining JVStatus and JVRead calls return -502
// without touching the network, and JVClose then ends the cycle locally with 0. The next JVOpen,
// JVRTOpen or other opening operation connects afresh and repeats JVInit with the identifier
// given before. A refused hello (busy bridge, wrong token, other version) gives
// jv::kInternalError (-401).
//
// JVRead fetches records in batches (one round trip brings up to `read_batch` records) and hands
// them out one by one; the batch stops early at the end of the cycle, at "nothing yet" and at an
// error, so the codes arrive in the order the control gave them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "acquire/bridge_protocol.h"
#include "acquire/jv_link.h"

namespace torvane {

// Where a bridge listens: host name or address (IPv6 without brackets) and port.
struct BridgeAddress {
  std::string host;
  std::string port;
};
// "tcp://HOST:PORT" (an IPv6 host in brackets: tcp://[::1]:PORT); nullopt when it is not of
// that form or the port is not 1-65535.
std::optional<BridgeAddress> ParseBridgeUrl(std::string_view url);

struct RemoteJvLinkOptions {
  BridgeAddress address;
  std::string token;  // sent in the hello; empty when the bridge needs none
  std::chrono::milliseconds connect_timeout{10'000};
  // Longer than the bridge's own limit on a worker's call (60 s by default), so that a hung
  // control is normally reported by the bridge, which replaces its worker.
  std::chrono::milliseconds call_timeout{90'000};
  int read_batch = 200;  // records asked for per round trip (1 - bridge::kMaxBatchRecords)
};

class RemoteJvLink final : public JvLink {
 public:
  explicit RemoteJvLink(RemoteJvLinkOptions options);
  ~RemoteJvLink() override;
  RemoteJvLink(const RemoteJvLink&) = delete;
  RemoteJvLink& operator=(const RemoteJvLink&) = delete;

  int JVInit(std::string_view sid) override;
  int JVSetUIProperties() override;
  int JVOpen(std::string_view data_spec, std::string_view from_time, int option, int& read_count,
             int& download_count, std::string& last_file_timestamp) override;
  int JVStatus() override;
  int JVRead(std::string& buffer, int& size, std::string& file_name) override;
  int JVRTOpen(std::string_view data_spec, std::string_view key) override;
  void JVCancel() override;
  int JVClose() override;
  int JVMVCheck(std::string_view key) override;
  int JVMVPlay(std::string_view key) override;

  // What went wrong with the bridge last (ASCII, for the user; never holds the token); empty
  // when nothing did.
  const std::string& last_error() const { return last_error_; }

 private:
  struct Connection;
  struct ReadEntry {
    int code;
    int size;
    std::string buffer;
    std::string file_name;
  };

  // The reply to a call, or nullopt with `code` set to the error the call returns.
  std::optional<bridge::Frame> Call(const bridge::Frame& request, int& code);
  // Connects and says hello (repeating JVInit after a reconnection); 0 or the error code.
  int Connect(bool repeat_init);
  // For the operations that may start a connection: 0 when connected.
  int Ready();
  // Closes the connection; an open cycle is then lost.
  void Drop(std::string why);
  // A call of an operation whose reply is only the result.
  int Simple(bridge::Operation operation, std::vector<std::string> bytes = {});

  RemoteJvLinkOptions options_;
  std::unique_ptr<Connection> connection_;
  std::optional<std::string> sid_;   // JVInit's identifier once it succeeded or the bridge was
                                     // not reached
  bool cycle_open_ = false;
  bool cycle_lost_ = false;           // the open cycle's connection was lost
  std::deque<ReadEntry> read_ahead_;
  std::string last_error_;
};

}  // namespace torvane
