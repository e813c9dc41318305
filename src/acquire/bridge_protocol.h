// The bridge protocol: the frames that carry the ten JV-Link operations between a program and
// torvane-bridge, and between the bridge and its worker process (docs/bridge.md, byte by byte).
//
// A frame is a 4-byte big-endian length (of everything after it, 1 to kMaxFrameLength), a type
// byte, a list of 32-bit integers and a list of byte strings. Byte strings travel as they are:
// CP932 records are never converted. Decoding is strict: a frame that does not follow the layout
// exactly (unknown type, counts or lengths past its end, bytes left over, a call or reply whose
// fields do not fit its operation) is rejected, and the reader of a stream stops at the first
// bad frame for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::bridge {

inline constexpr std::int32_t kProtocolVersion = 1;
// Largest length field accepted: 1 MiB of type and fields.
inline constexpr std::uint32_t kMaxFrameLength = 1u << 20;
inline constexpr std::size_t kMaxTokenBytes = 256;
// What one reply to kReadBatch may carry: at most this many records and about this many bytes
// of them (a record is at most jv::kReadBufferSize), which keeps the frame well under the limit.
inline constexpr std::int32_t kMaxBatchRecords = 1000;
inline constexpr std::size_t kBatchByteBudget = 512 * 1024;

enum class FrameType : std::uint8_t {
  kHello = 0x01,    // client: ints [version], bytes [token]
  kWelcome = 0x02,  // bridge: ints [version]
  kRefused = 0x03,  // bridge: ints [reason], bytes [text]; the connection is closed after it
  kCall = 0x10,     // ints [operation, ...], bytes [...]
  kReply = 0x11,    // ints [result, ...], bytes [...]
  kFailure = 0x12,  // bridge: ints [jv code], bytes [text]; the call could not be completed
};

enum class Operation : std::int32_t {
  kInit = 1,
  kSetUIProperties = 2,
  kOpen = 3,
  kStatus = 4,
  kRead = 5,
  kRTOpen = 6,
  kCancel = 7,
  kClose = 8,
  kMVCheck = 9,
  kMVPlay = 10,
  kReadBatch = 11,  // several JVRead calls in one round trip
};
// The JV-Link name of an operation ("JVOpen"), "ReadBatch" for the batch, "?" when unknown.
std::string_view OperationName(std::int32_t operation);

enum class RefusalReason : std::int32_t {
  kBusy = 1,         // another client is being served
  kBadToken = 2,     // missing or wrong token
  kBadVersion = 3,   // a protocol version the bridge does not speak
  kBadFrame = 4,     // oversized, garbled, or not the frame expected at this point
  kHelloTimeout = 5, // no hello in time
};

struct Frame {
  FrameType type = FrameType::kCall;
  std::vector<std::int32_t> ints;
  std::vector<std::string> bytes;

  friend bool operator==(const Frame&, const Frame&) = default;
};

// The frame with its length prefix. The caller keeps it under the limit (kReadBatch replies are
// cut to kBatchByteBudget); an oversized frame is still encoded and the reader rejects it.
std::string EncodeFrame(const Frame& frame);
// The frame of the bytes after a length prefix (type and fields); nullopt when malformed.
std::optional<Frame> DecodeFrameBody(std::string_view body);

// The frames of a byte stream, as they arrive in pieces of any size.
class FrameReader {
 public:
  enum class Status { kOk, kBad };
  // Takes the next bytes of the stream; kBad from the first malformed or oversized frame on.
  Status Append(std::string_view bytes);
  // The next complete frame, if any.
  std::optional<Frame> Next();
  Status status() const { return status_; }
  // Why the stream went bad ("oversized frame", "garbled frame"); empty while it is good.
  const std::string& error() const { return error_; }
  // Bytes received but not yet part of a complete frame.
  std::size_t pending() const { return buffer_.size() - start_; }

 private:
  void Parse();
  std::string buffer_;
  std::size_t start_ = 0;
  std::vector<Frame> ready_;
  std::size_t next_ready_ = 0;
  Status status_ = Status::kOk;
  std::string error_;
};

// Whether a kCall frame has exactly the fields of its operation.
bool IsValidCall(const Frame& frame);
// Whether a kReply frame has exactly the fields of a reply to `operation`.
bool IsValidReply(std::int32_t operation, const Frame& frame);

// Builders of the frames (the field layouts of docs/bridge.md).
Frame HelloFrame(std::string_view token);
Frame RefusedFrame(RefusalReason reason, std::string_view text);
Frame FailureFrame(int code, std::string_view text);
Frame CallFrame(Operation operation, std::vector<std::int32_t> ints = {},
                std::vector<std::string> bytes = {});

// Token comparison whose time does not depend on where the texts differ.
bool TokensEqual(std::string_view a, std::string_view b);

}  // namespace torvane::bridge
