// The bridge's frame reader (acquire/bridge_protocol.h), as the bridge, its worker and the
// program read what comes over a connection.
//
// Input: byte 0 sets the size of the pieces the rest arrives in (1 to 256 bytes: a connection
// delivers a stream cut anywhere); the rest is the stream.
// Properties checked: the frames read do not depend on how the stream is cut; every frame read
// encodes back to exactly the bytes it came from; a call or reply judged valid has the fields its
// operation needs (the bridge and RemoteJvLink index them without further checks); nothing is
// read after the stream went bad.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/bridge_protocol.h"

namespace {

using namespace torvane::bridge;

std::vector<Frame> ReadAll(std::string_view stream, size_t piece, bool& bad) {
  FrameReader reader;
  std::vector<Frame> frames;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const bool was_bad = reader.status() == FrameReader::Status::kBad;
    reader.Append(stream.substr(at, piece));
    while (std::optional<Frame> f = reader.Next()) {
      if (was_bad) std::abort();
      frames.push_back(std::move(*f));
    }
  }
  bad = reader.status() == FrameReader::Status::kBad;
  return frames;
}

void CheckFields(const Frame& f) {
  if (IsValidCall(f)) {
    if (f.ints.empty()) std::abort();
    const auto op = static_cast<Operation>(f.ints[0]);
    if (op == Operation::kOpen && (f.ints.size() != 2 || f.bytes.size() != 2)) std::abort();
    if (op == Operation::kReadBatch && (f.ints[2] < 1 || f.ints[2] > kMaxBatchRecords)) std::abort();
  }
  for (std::int32_t op = 0; op <= 12; ++op) {
    if (!IsValidReply(op, f)) continue;
    if (static_cast<Operation>(op) == Operation::kReadBatch) {
      const size_t n = static_cast<size_t>(f.ints[0]);
      if (f.ints.size() != 1 + 2 * n || f.bytes.size() != 2 * n) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = static_cast<size_t>(data[0]) + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

  bool bad_whole = false, bad_pieces = false;
  const std::vector<Frame> whole = ReadAll(stream, stream.size() + 1, bad_whole);
  const std::vector<Frame> pieces = ReadAll(stream, piece, bad_pieces);
  if (whole != pieces || bad_whole != bad_pieces) std::abort();

  size_t at = 0;
  for (const Frame& f : whole) {
    const std::string bytes = EncodeFrame(f);
    if (stream.substr(at, bytes.size()) != bytes) std::abort();
    at += bytes.size();
    CheckFields(f);
  }
  return 0;
}
