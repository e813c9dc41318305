/*
 * Encodes and decodes the bridge's length-prefixed frames: a 4-byte big-endian body length, then a
 * body of one type byte, a 16-bit count of 32-bit integers and the integers, and a 16-bit count of
 * byte strings, each with a 32-bit length. EncodeFrame writes that layout. FrameReader takes
 * stream chunks of any size, cuts complete frames out of its buffer, decodes each with
 * DecodeFrameBody and hands them out in arrival order through Next. IsValidCall and IsValidReply
 * then check a decoded frame's integer and string counts and ranges for its operation.
 */
#include "acquire/bridge_protocol.h"

#include <utility>

namespace torvane::bridge {
namespace {

// Writes the most significant byte first; GetU32 and Cursor::U16 read in the same order.
void PutU32(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 24) & 0xFF);
  out += static_cast<char>((v >> 16) & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}
// The caller must guarantee four bytes from at: Parse checks for a 4-byte header first, and Cursor
// calls it only after Take(4).
std::uint32_t GetU32(std::string_view s, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(s[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(s[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(s[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(s[at + 3])};
}

// Any byte can be cast here: values that match none of the listed types fall out of the switch to
// false.
bool KnownType(std::uint8_t type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::kHello:
    case FrameType::kWelcome:
    case FrameType::kRefused:
    case FrameType::kCall:
    case FrameType::kReply:
    case FrameType::kFailure:
      return true;
  }
  return false;
}

// A cursor over a frame body that fails (and stays failed) at the first read past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  // Comparing the remaining size with n, rather than at_ + n with the size, cannot overflow even
  // for a length near 0xFFFFFFFF. After the first failure every read returns 0 or an empty view.
  bool Take(std::size_t n) {
    if (!ok_ || s_.size() - at_ < n) return ok_ = false;
    return true;
  }
  std::uint8_t U8() {
    if (!Take(1)) return 0;
    return static_cast<unsigned char>(s_[at_++]);
  }
  std::uint16_t U16() {
    if (!Take(2)) return 0;
    const auto v = static_cast<std::uint16_t>((static_cast<unsigned char>(s_[at_]) << 8) |
                                              static_cast<unsigned char>(s_[at_ + 1]));
    at_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Take(4)) return 0;
    const std::uint32_t v = GetU32(s_, at_);
    at_ += 4;
    return v;
  }
  std::string_view Bytes(std::size_t n) {
    if (!Take(n)) return {};
    std::string_view v = s_.substr(at_, n);
    at_ += n;
    return v;
  }
  bool ok() const { return ok_; }
  // DecodeFrameBody uses this to reject bodies with bytes left over after the last string.
  bool done() const { return ok_ && at_ == s_.size(); }
  std::size_t left() const { return s_.size() - at_; }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

bool Shape(const Frame& f, std::size_t ints, std::size_t bytes) {
  return f.ints.size() == ints && f.bytes.size() == bytes;
}

}  // namespace

// Unlisted numbers give "?", so this is usable on values read from the wire.
std::string_view OperationName(std::int32_t operation) {
  switch (static_cast<Operation>(operation)) {
    case Operation::kInit: return "JVInit";
    case Operation::kSetUIProperties: return "JVSetUIProperties";
    case Operation::kOpen: return "JVOpen";
    case Operation::kStatus: return "JVStatus";
    case Operation::kRead: return "JVRead";
    case Operation::kRTOpen: return "JVRTOpen";
    case Operation::kCancel: return "JVCancel";
    case Operation::kClose: return "JVClose";
    case Operation::kMVCheck: return "JVMVCheck";
    case Operation::kMVPlay: return "JVMVPlay";
    case Operation::kReadBatch: return "ReadBatch";
  }
  return "?";
}

// Example: a frame with one integer and the string "ab" has a 15-byte body (1 type + 2 + 4 + 2 + 4
// + 2), so 19 bytes come out. Negative integers travel as their two's-complement bits and come
// back through the cast in DecodeFrameBody.
std::string EncodeFrame(const Frame& frame) {
  std::string body;
  body += static_cast<char>(frame.type);
  PutU16(body, static_cast<std::uint16_t>(frame.ints.size()));
  for (std::int32_t v : frame.ints) PutU32(body, static_cast<std::uint32_t>(v));
  PutU16(body, static_cast<std::uint16_t>(frame.bytes.size()));
  for (const std::string& b : frame.bytes) {
    PutU32(body, static_cast<std::uint32_t>(b.size()));
    body += b;
  }
  std::string out;
  out.reserve(4 + body.size());
  PutU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  return out;
}

std::optional<Frame> DecodeFrameBody(std::string_view body) {
  // Takes the body without its length prefix.
  if (body.empty() || body.size() > kMaxFrameLength) return std::nullopt;
  Cursor c(body);
  const std::uint8_t type = c.U8();
  if (!KnownType(type)) return std::nullopt;
  Frame frame;
  frame.type = static_cast<FrameType>(type);
  const std::uint16_t ints = c.U16();
  // Each integer needs four bytes, so a count above left()/4 is refused before reserve. A tiny
  // body therefore cannot make the reader reserve room for 65535 entries.
  if (!c.ok() || c.left() / 4 < ints) return std::nullopt;
  frame.ints.reserve(ints);
  for (std::uint16_t i = 0; i < ints; ++i) frame.ints.push_back(static_cast<std::int32_t>(c.U32()));
  const std::uint16_t strings = c.U16();
  // Every string needs at least its 4-byte length, which gives the same bound for the string
  // count.
  if (!c.ok() || c.left() / 4 < strings) return std::nullopt;
  frame.bytes.reserve(strings);
  for (std::uint16_t i = 0; i < strings; ++i) {
    const std::uint32_t n = c.U32();
    std::string_view b = c.Bytes(n);
    if (!c.ok()) return std::nullopt;
    frame.bytes.emplace_back(b);
  }
  if (!c.done()) return std::nullopt;
  return frame;
}

// Once kBad, the reader stays kBad and ignores further input, because the stream position is lost.
FrameReader::Status FrameReader::Append(std::string_view bytes) {
  if (status_ == Status::kBad) return status_;
  // Drop what earlier frames used before the buffer grows further.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 64 * 1024) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
  Parse();
  return status_;
}

void FrameReader::Parse() {
  while (status_ == Status::kOk && buffer_.size() - start_ >= 4) {
    const std::uint32_t length = GetU32(buffer_, start_);
    // A body always holds at least its type byte, so a zero length cannot be valid.
    if (length == 0 || length > kMaxFrameLength) {
      status_ = Status::kBad;
      error_ = length == 0 ? "empty frame" : "oversized frame";
      return;
    }
    // Example: the header announces 100 bytes but only 60 follow, so Parse returns with kOk and
    // waits for the next Append.
    if (buffer_.size() - start_ - 4 < length) return;
    std::optional<Frame> frame = DecodeFrameBody(std::string_view(buffer_).substr(start_ + 4, length));
    if (!frame) {
      status_ = Status::kBad;
      error_ = "garbled frame";
      return;
    }
    start_ += 4 + length;
    ready_.push_back(std::move(*frame));
  }
}

// Frames come out first in, first out; ready_ is emptied once drained so it does not keep growing.
std::optional<Frame> FrameReader::Next() {
  if (next_ready_ >= ready_.size()) return std::nullopt;
  Frame frame = std::move(ready_[next_ready_++]);
  if (next_ready_ == ready_.size()) {
    ready_.clear();
    next_ready_ = 0;
  }
  return frame;
}

// ints[0] is the operation, and it is included in the shape counts. For example, kOpen needs it
// plus one integer, and two strings.
bool IsValidCall(const Frame& f) {
  if (f.type != FrameType::kCall || f.ints.empty()) return false;
  switch (static_cast<Operation>(f.ints[0])) {
    case Operation::kInit:
    case Operation::kMVCheck:
    case Operation::kMVPlay:
      return Shape(f, 1, 1);
    case Operation::kSetUIProperties:
    case Operation::kStatus:
    case Operation::kCancel:
    case Operation::kClose:
      return Shape(f, 1, 0);
    case Operation::kOpen:
      return Shape(f, 2, 2);
    case Operation::kRead:
      return Shape(f, 2, 0) && f.ints[1] >= 0;
    case Operation::kRTOpen:
      return Shape(f, 1, 2);
    case Operation::kReadBatch:
      // For ReadBatch, ints[1] must be non-negative and ints[2], the batch size, must lie between
      // 1 and kMaxBatchRecords.
      return Shape(f, 3, 0) && f.ints[1] >= 0 && f.ints[2] >= 1 && f.ints[2] <= kMaxBatchRecords;
  }
  return false;
}

// The reply does not carry its operation, so the caller passes the operation of the call it sent.
bool IsValidReply(std::int32_t operation, const Frame& f) {
  if (f.type != FrameType::kReply || f.ints.empty()) return false;
  switch (static_cast<Operation>(operation)) {
    case Operation::kOpen:
      return Shape(f, 3, 1);
    case Operation::kRead:
      return Shape(f, 2, 2);
    case Operation::kReadBatch: {
      // ints[0] is the entry count n, followed by n pairs of integers whose first is the entry's
      // code, plus 2n strings. For n = 3 that means 7 integers and 6 strings.
      const std::int32_t n = f.ints[0];
      if (n < 1 || n > kMaxBatchRecords) return false;
      if (!Shape(f, 1 + 2 * static_cast<std::size_t>(n), 2 * static_cast<std::size_t>(n)))
        return false;
      // Only the last entry may end the batch: every earlier one is a record or a file switch.
      for (std::int32_t i = 0; i + 1 < n; ++i) {
        const std::int32_t code = f.ints[1 + 2 * i];
        if (code <= 0 && code != -1) return false;
      }
      return true;
    }
    case Operation::kInit:
    case Operation::kSetUIProperties:
    case Operation::kStatus:
    case Operation::kRTOpen:
    case Operation::kCancel:
    case Operation::kClose:
    case Operation::kMVCheck:
    case Operation::kMVPlay:
      return Shape(f, 1, 0);
  }
  return false;
}

Frame HelloFrame(std::string_view token) {
  return Frame{FrameType::kHello, {kProtocolVersion}, {std::string(token)}};
}
Frame RefusedFrame(RefusalReason reason, std::string_view text) {
  return Frame{FrameType::kRefused, {static_cast<std::int32_t>(reason)}, {std::string(text)}};
}
Frame FailureFrame(int code, std::string_view text) {
  return Frame{FrameType::kFailure, {code}, {std::string(text)}};
}
Frame CallFrame(Operation operation, std::vector<std::int32_t> ints,
                std::vector<std::string> bytes) {
  Frame f{FrameType::kCall, {static_cast<std::int32_t>(operation)}, std::move(bytes)};
  f.ints.insert(f.ints.end(), ints.begin(), ints.end());
  return f;
}

// The shorter text is padded with zero bytes up to the longer one's length.
bool TokensEqual(std::string_view a, std::string_view b) {
  // Every byte of the longer text is looked at whatever the contents; the length difference
  // alone makes the result false.
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  // The volatile store keeps the accumulated difference from being turned into an early-exit
  // comparison.
  volatile unsigned sink = diff;
  return sink == 0;
}

}  // namespace torvane::bridge
