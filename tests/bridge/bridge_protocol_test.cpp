// The bridge's frames: encoding and strict decoding (good and bad frames, a stream cut anywhere),
// the field layouts of calls and replies, the token comparison and the bridge address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquire/bridge_protocol.h"
#include "acquire/remote_jv_link.h"

namespace torvane::bridge {
namespace {

// Each value becomes one byte, so tests can spell frames byte by byte, including NUL and 0xFF,
// which a string literal would make awkward.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The frames cover each frame type the bridge uses. One reply carries CP932 bytes, an empty string
// and a lone NUL byte, so a round trip only succeeds if strings travel by their length, not up to
// a terminator.
TEST(BridgeProtocol, FramesRoundTripThroughAStreamCutAnywhere) {
  const std::string cp932_record = "RA\x83\x65\x83\x58\x83\x67\r\n";  // "テスト" in CP932
  const std::vector<Frame> frames = {
      HelloFrame("token-of-sixteen-bytes"),
      Frame{FrameType::kWelcome, {kProtocolVersion}, {}},
      RefusedFrame(RefusalReason::kBusy, "another client is being served"),
      CallFrame(Operation::kOpen, {2}, {"RACE", "20260601000000"}),
      Frame{FrameType::kReply, {3, 2, -1, 12, 0}, {cp932_record, "", std::string(1, '\0'), "x"}},
      FailureFrame(-401, "hung"),
  };
  std::string stream;
  // One continuous stream: the reader has to find every frame boundary itself.
  for (const Frame& f : frames) stream += EncodeFrame(f);

  // Pieces of 1, 3 and 7 bytes split headers, counts and strings at every offset, so Next must
  // return nothing until a frame is complete and keep partial bytes across Appends. The last size
  // feeds the whole stream at once.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
    SCOPED_TRACE(piece);
    FrameReader reader;
    std::vector<Frame> got;
    // The last piece may be shorter than `piece`; substr stops at the end of the stream.
    for (size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_EQ(reader.Append(std::string_view(stream).substr(at, piece)),
                FrameReader::Status::kOk);
      while (std::optional<Frame> f = reader.Next()) got.push_back(*f);
    }
    EXPECT_EQ(got, frames);
    // Zero here means no bytes of an unfinished frame are left buffered after the last frame.
    EXPECT_EQ(reader.pending(), 0u);
  }
}

// The length counts the bytes after the four-byte header: 1 type byte + 2-byte int count + 4 bytes
// for 9 + 2-byte string count + 4-byte string length + 2 bytes of "ab" = 15. Every number is
// written most significant byte first.
TEST(BridgeProtocol, TheLayoutIsTheDocumentedOne) {
  // Length 15, type 10, one int (operation 9), one string "ab" (length 2).
  EXPECT_EQ(EncodeFrame(CallFrame(Operation::kMVCheck, {}, {"ab"})),
            Bytes({0, 0, 0, 15, 0x10, 0, 1, 0, 0, 0, 9, 0, 1, 0, 0, 0, 2, 'a', 'b'}));
  // -1 is written in two's complement as FF FF FF FF; with no strings the count is 0 0, giving 1 +
  // 2 + 4 + 2 = 9.
  EXPECT_EQ(EncodeFrame(Frame{FrameType::kReply, {-1}, {}}),
            Bytes({0, 0, 0, 9, 0x11, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
}

TEST(BridgeProtocol, MalformedFramesStopTheStream) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Only the four length bytes: the frame is refused on its header alone, without any body.
  const std::string oversized = Bytes({0, 0x10, 0, 1});  // 1 MiB + 1
  const std::vector<Case> cases = {
      {"empty frame", Bytes({0, 0, 0, 0}), "empty frame"},
      {"length over 1 MiB", oversized, "oversized frame"},
      {"length 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), "oversized frame"},
      {"unknown type", Bytes({0, 0, 0, 5, 0x7F, 0, 0, 0, 0}), "garbled frame"},
      {"type only", Bytes({0, 0, 0, 1, 0x10}), "garbled frame"},
      {"int count past the end", Bytes({0, 0, 0, 7, 0x10, 0, 2, 0, 0, 0, 1}), "garbled frame"},
      {"string past the end",
       Bytes({0, 0, 0, 12, 0x10, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 9}), "garbled frame"},
      {"bytes left over", Bytes({0, 0, 0, 6, 0x11, 0, 0, 0, 0, 0x55}), "garbled frame"},
      {"string count past the end", Bytes({0, 0, 0, 5, 0x11, 0, 0, 0xFF, 0xFF}), "garbled frame"},
  };
  // A good frame follows each bad one, to show the reader does not skip the bad frame and carry
  // on.
  const std::string good = EncodeFrame(HelloFrame("t"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    // One Append of bad and good bytes together reports kBad, and error() gives the short reason
    // expected in each case.
    EXPECT_EQ(reader.Append(c.bytes + good), FrameReader::Status::kBad);
    EXPECT_EQ(reader.error(), c.error);
    EXPECT_FALSE(reader.Next());
    // Nothing after a bad frame is read, not even a good frame.
    EXPECT_EQ(reader.Append(good), FrameReader::Status::kBad);
    EXPECT_FALSE(reader.Next());
  }
}

TEST(BridgeProtocol, AnOversizedLengthIsRefusedBeforeItsBytesArrive) {
  FrameReader reader;
  // A header announcing 2 MiB is refused at once, so the reader neither waits for nor buffers such
  // a body.
  EXPECT_EQ(reader.Append(Bytes({0, 0x20, 0, 0})), FrameReader::Status::kBad);
  // A frame of exactly the limit is accepted once complete.
  std::string body = Bytes({0x11, 0, 0, 0, 1, 0, 0x0F, 0xFF, 0xF7});
  body.resize(kMaxFrameLength, 'x');
  FrameReader at_limit;
  // The header 0x00100000 equals the body's size, kMaxFrameLength, so this frame sits exactly at
  // the limit.
  EXPECT_EQ(at_limit.Append(Bytes({0, 0x10, 0, 0}) + body), FrameReader::Status::kOk);
  std::optional<Frame> f = at_limit.Next();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->bytes[0].size(), kMaxFrameLength - 9);
}

// In a call, ints[0] names the operation and the remaining ints and strings are its arguments;
// IsValidCall checks their counts and ranges per operation.
TEST(BridgeProtocol, CallsAndRepliesMustFitTheirOperation) {
  struct Case {
    const char* name;
    Frame frame;
    bool valid;
  };
  const std::vector<Case> calls = {
      {"JVInit", CallFrame(Operation::kInit, {}, {"sid"}), true},
      {"JVInit without sid", CallFrame(Operation::kInit), false},
      {"JVOpen", CallFrame(Operation::kOpen, {1}, {"RACE", "20260601000000"}), true},
      {"JVOpen without option", CallFrame(Operation::kOpen, {}, {"RACE", "2026"}), false},
      {"JVRead", CallFrame(Operation::kRead, {60000}), true},
      {"JVRead negative size", CallFrame(Operation::kRead, {-5}), false},
      {"ReadBatch", CallFrame(Operation::kReadBatch, {60000, 200}), true},
      {"ReadBatch of 0", CallFrame(Operation::kReadBatch, {60000, 0}), false},
      {"ReadBatch over the cap", CallFrame(Operation::kReadBatch, {60000, kMaxBatchRecords + 1}),
       false},
      {"JVRTOpen", CallFrame(Operation::kRTOpen, {}, {"0B30", "2026060605010101"}), true},
      {"JVClose with a string", CallFrame(Operation::kClose, {}, {"x"}), false},
      {"unknown operation", Frame{FrameType::kCall, {99}, {}}, false},
      {"no operation", Frame{FrameType::kCall, {}, {}}, false},
      {"a reply is no call", Frame{FrameType::kReply, {4}, {}}, false},
  };
  for (const Case& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidCall(c.frame), c.valid);
  }

  // A ReadBatch reply, as these cases show, is a record count followed by two ints and two strings
  // per record. A count of 0, a count that does not match the pairs, or a 0 first value in any
  // record but the last make it invalid.
  struct ReplyCase {
    const char* name;
    Operation operation;
    Frame frame;
    bool valid;
  };
  const std::vector<ReplyCase> replies = {
      {"JVOpen", Operation::kOpen, Frame{FrameType::kReply, {0, 3, 3}, {"20260605"}}, true},
      {"JVOpen short", Operation::kOpen, Frame{FrameType::kReply, {0}, {}}, false},
      {"JVStatus", Operation::kStatus, Frame{FrameType::kReply, {2}, {}}, true},
      {"batch", Operation::kReadBatch,
       Frame{FrameType::kReply, {3, 10, 10, -1, 10, 0, 10}, {"a", "f", "", "", "", ""}}, true},
      {"batch ending early inside", Operation::kReadBatch,
       Frame{FrameType::kReply, {2, 0, 10, 10, 10}, {"", "", "a", "f"}}, false},
      {"batch with a wrong count", Operation::kReadBatch,
       Frame{FrameType::kReply, {2, 10, 10}, {"a", "f"}}, false},
      {"empty batch", Operation::kReadBatch, Frame{FrameType::kReply, {0}, {}}, false},
      {"failure is no reply", Operation::kStatus, FailureFrame(-401, "x"), false},
  };
  for (const ReplyCase& c : replies) {
    SCOPED_TRACE(c.name);
    // A reply does not name its operation, so the caller passes the operation of the call it
    // answers.
    EXPECT_EQ(IsValidReply(static_cast<std::int32_t>(c.operation), c.frame), c.valid);
  }
}

// Tokens are equal only with the same length and the same bytes: one changed letter case, a
// missing last byte, an empty token or an extra NUL each fail.
TEST(BridgeProtocol, TokensCompareWholly) {
  EXPECT_TRUE(TokensEqual("0123456789abcdef", "0123456789abcdef"));
  EXPECT_FALSE(TokensEqual("0123456789abcdef", "0123456789abcdeF"));
  EXPECT_FALSE(TokensEqual("0123456789abcdef", "0123456789abcde"));
  EXPECT_FALSE(TokensEqual("", "x"));
  EXPECT_FALSE(TokensEqual(std::string("ab\0", 3), "ab"));
}

TEST(BridgeProtocol, BridgeUrls) {
  struct Case {
    const char* url;
    const char* host;  // null: rejected
    const char* port;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:7370", "127.0.0.1", "7370"},
      {"tcp://[::1]:7370", "::1", "7370"},
      {"tcp://bridge.local:1", "bridge.local", "1"},
      {"tcp://127.0.0.1", nullptr, nullptr},
      {"tcp://127.0.0.1:0", nullptr, nullptr},
      {"tcp://127.0.0.1:65536", nullptr, nullptr},
      {"tcp://127.0.0.1:80x", nullptr, nullptr},
      {"http://127.0.0.1:80", nullptr, nullptr},
      {"tcp://::1:80", nullptr, nullptr},
      {"tcp://:80", nullptr, nullptr},
      {"tcp://user@host:80", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<BridgeAddress> a = ParseBridgeUrl(c.url);
    ASSERT_EQ(a.has_value(), c.host != nullptr);
    if (!a) continue;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
}

}  // namespace
}  // namespace torvane::bridge
