#include "archive/record_codec.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

#include "racing/records.h"

namespace torvane {
namespace {

constexpr char kKeyframeTag = 'K';
constexpr char kDeltaTag = 'D';
constexpr int kLevel = 9;

// The odds lists of a record kind: `count` entries of `widths` fields each, from `start`
// (1-based), as records.h places them. The bytes outside the lists are XOR-ed with the base's.
struct OddsList {
  int start;
  int count;
  std::vector<int> widths;  // the fields from the odds on: odds (low, high), rank, the next
                            // entry's combination
};
struct Layout {
  int width;
  std::vector<OddsList> lists;
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {kWidthO[1],
       {{odds::TanPos(1), 28, {odds::kTanLen, 2, 2}},
        {odds::FukuLowPos(1), 28, {odds::kFukuLen, odds::kFukuLen, 2, 2}},
        {odds::WakuPos(1), 36, {odds::kWakuLen, 2, 2}}}},
      {kWidthO[2], {{odds::UmarenPos(1), 153, {odds::kUmarenLen, 3, 4}}}},
      {kWidthO[3], {{odds::WideLowPos(1), 153, {odds::kWideLen, odds::kWideLen, 3, 4}}}},
      {kWidthO[4], {{odds::UmatanPos(1), 306, {odds::kUmatanLen, 3, 4}}}},
      {kWidthO[5], {{odds::SRFPos(1), 816, {odds::kSRFLen, 3, 6}}}},
  };
  return layouts;
}

const Layout* LayoutOf(size_t width) {
  for (const Layout& layout : Layouts())
    if (static_cast<size_t>(layout.width) == width) return &layout;
  return nullptr;
}

int EntryWidth(const OddsList& list) {
  int w = 0;
  for (int f : list.widths) w += f;
  return w;
}

// Calls outside(offset, length) for every run of bytes outside the lists, then
// visit(offset, width, list, field, entry) for every field of the lists, list by list and field by
// field across the entries (all odds, then all ranks, ...).
template <class Outside, class Field>
void Walk(const Layout* layout, size_t size, Outside outside, Field visit) {
  size_t at = 0;
  if (layout != nullptr) {
    for (const OddsList& list : layout->lists) {
      const size_t begin = static_cast<size_t>(list.start - 1);
      if (begin > at) outside(at, begin - at);
      at = begin + static_cast<size_t>(EntryWidth(list) * list.count);
    }
  }
  if (size > at) outside(at, size - at);
  if (layout == nullptr) return;
  for (const OddsList& list : layout->lists) {
    const int entry = EntryWidth(list);
    int field_offset = 0;
    for (size_t f = 0; f < list.widths.size(); ++f) {
      const int w = list.widths[f];
      for (int i = 0; i < list.count; ++i)
        visit(static_cast<size_t>(list.start - 1 + entry * i + field_offset),
              static_cast<size_t>(w), list, f, i);
      field_offset += w;
    }
  }
}

// The rank field of a list's entries: the one before the next entry's combination.
size_t RankField(const OddsList& list) { return list.widths.size() - 2; }

// A field of digits only, as a number; -1 otherwise.
std::int64_t DigitsValue(std::string_view field) {
  if (field.empty()) return -1;
  std::int64_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The rank each entry's odds (its first field) would give it, 1 + the entries with lower odds, as
// the expected value of its rank field; -1 for an entry whose odds are not digits. The odds and
// the entry's index are packed into one key, so one sort of plain integers orders them.
// The buffers of the ranks' computation, kept by a codec between records.
struct RankScratch {
  std::vector<std::uint64_t> keys;
  std::vector<std::int64_t> ranks;
};

// Fills scratch.ranks.
void ExpectedRanks(std::string_view record, const OddsList& list, RankScratch& scratch) {
  const int entry = EntryWidth(list);
  const size_t width = static_cast<size_t>(list.widths[0]);
  std::vector<std::uint64_t>& keys = scratch.keys;
  keys.clear();
  for (int i = 0; i < list.count; ++i) {
    const std::int64_t odds =
        DigitsValue(record.substr(static_cast<size_t>(list.start - 1 + entry * i), width));
    if (odds >= 0) keys.push_back(static_cast<std::uint64_t>(odds) << 16 | static_cast<unsigned>(i));
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::int64_t>& ranks = scratch.ranks;
  ranks.assign(static_cast<size_t>(list.count), -1);
  std::int64_t rank = 0;
  for (size_t j = 0; j < keys.size(); ++j) {
    if (j == 0 || keys[j] >> 16 != keys[j - 1] >> 16) rank = static_cast<std::int64_t>(j) + 1;
    ranks[keys[j] & 0xFFFF] = rank;
  }
}

void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

bool GetVarint(std::string_view in, size_t& at, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= in.size()) return false;
    const auto byte = static_cast<unsigned char>(in[at++]);
    v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// Field tokens: an even number 2z is a field of digits whose value is the expected one plus the
// zigzag-decoded z; 1 is the base field's bytes; 3 is followed by the field's own bytes. The
// expected value of a rank is the rank its entry's odds give it (ExpectedRanks), of any other
// field (or a rank whose odds are not digits) the base field's value (0 when not digits).
constexpr std::uint64_t kSameAsBase = 1, kLiteral = 3;

std::uint64_t ZigZag(std::int64_t d) {
  return (static_cast<std::uint64_t>(d) << 1) ^ static_cast<std::uint64_t>(d >> 63);
}
std::int64_t UnZigZag(std::uint64_t z) {
  return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
}

// The expected value of field f of entry i: its expected rank (`ranks`, computed from the record's
// odds when the walk enters the list's ranks; a decoder has restored the odds by then) or the
// base's value.
std::int64_t Expected(std::string_view was, const OddsList& list, size_t f, int i,
                      const std::vector<std::int64_t>& ranks) {
  if (f == RankField(list) && ranks[static_cast<size_t>(i)] >= 0)
    return ranks[static_cast<size_t>(i)];
  return std::max<std::int64_t>(DigitsValue(was), 0);
}

// The stream of a record against its base (same size): the bytes outside the odds lists XOR-ed
// with the base's, then one token per field.
std::string Transform(std::string_view record, std::string_view base, RankScratch& scratch) {
  const std::vector<std::int64_t>& expected = scratch.ranks;
  std::string out;
  out.reserve(record.size());
  const Layout* layout = LayoutOf(record.size());
  Walk(
      layout, record.size(),
      [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n; ++i) out.push_back(static_cast<char>(record[i] ^ base[i]));
      },
      [&](size_t at, size_t n, const OddsList& list, size_t f, int i) {
        if (f == RankField(list) && i == 0) ExpectedRanks(record, list, scratch);
        const std::string_view field = record.substr(at, n), was = base.substr(at, n);
        const std::int64_t v = DigitsValue(field);
        if (v >= 0) {
          const std::int64_t p = Expected(was, list, f, i, expected);
          PutVarint(out, ZigZag(v - p) << 1);
        } else if (field == was) {
          PutVarint(out, kSameAsBase);
        } else {
          PutVarint(out, kLiteral);
          out.append(field);
        }
      });
  return out;
}

// The record of a stream and its base; false when the stream does not fit.
bool Untransform(std::string_view stream, std::string_view base, std::string& record,
                 RankScratch& scratch) {
  const std::vector<std::int64_t>& expected = scratch.ranks;
  record.assign(base);  // a field "as in the base" is then already in place
  const Layout* layout = LayoutOf(base.size());
  size_t at = 0;
  bool ok = true;
  Walk(
      layout, base.size(),
      [&](size_t from, size_t n) {
        if (!ok || at + n > stream.size()) {
          ok = false;
          return;
        }
        for (size_t i = 0; i < n; ++i)
          record[from + i] = static_cast<char>(stream[at + i] ^ base[from + i]);
        at += n;
      },
      [&](size_t from, size_t n, const OddsList& list, size_t f, int i) {
        if (ok && f == RankField(list) && i == 0) ExpectedRanks(record, list, scratch);
        std::uint64_t token = 0;
        if (!ok || !GetVarint(stream, at, token)) {
          ok = false;
          return;
        }
        char* field = record.data() + from;
        if (token == kSameAsBase) {
          // already copied with the base
        } else if (token == kLiteral) {
          if (at + n > stream.size()) {
            ok = false;
            return;
          }
          std::memcpy(field, stream.data() + at, n);
          at += n;
        } else if (token % 2 == 0) {
          const std::int64_t p = Expected(base.substr(from, n), list, f, i, expected);
          std::int64_t v = p + UnZigZag(token >> 1);
          for (size_t i = n; i-- > 0; v /= 10) field[i] = static_cast<char>('0' + v % 10);
          if (v != 0 || p + UnZigZag(token >> 1) < 0) ok = false;  // more digits than the field
        } else {
          ok = false;
        }
      });
  return ok && at == stream.size();
}

}  // namespace

struct RecordCodec::Contexts {
  ZSTD_CCtx* compress = ZSTD_createCCtx();
  ZSTD_DCtx* decompress = ZSTD_createDCtx();
  RankScratch ranks;
  std::string stream;  // a decoded body, kept between records
  ~Contexts() {
    ZSTD_freeCCtx(compress);
    ZSTD_freeDCtx(decompress);
  }
};

RecordCodec::RecordCodec() : contexts_(std::make_unique<Contexts>()) {}
RecordCodec::~RecordCodec() = default;

std::string RecordCodec::Encode(std::string_view record, std::string_view base) {
  const bool delta = !base.empty();
  if (delta && base.size() != record.size()) return {};
  const std::string blank(delta ? 0 : record.size(), ' ');
  const std::string stream =
      Transform(record, delta ? base : std::string_view(blank), contexts_->ranks);
  std::string body(1 + ZSTD_compressBound(stream.size()), '\0');
  body[0] = delta ? kDeltaTag : kKeyframeTag;
  const size_t n = ZSTD_compressCCtx(contexts_->compress, body.data() + 1, body.size() - 1,
                                     stream.data(), stream.size(), kLevel);
  if (ZSTD_isError(n)) return {};
  body.resize(1 + n);
  // What is stored must give the record back byte for byte: a body that would not is refused
  // (the append fails and says so) rather than kept.
  const std::optional<std::string> back = Decode(body, base, record.size());
  if (!back || *back != record) return {};
  return body;
}

std::optional<std::string> RecordCodec::Decode(std::string_view body, std::string_view base,
                                               size_t size) {
  if (body.empty() || (body[0] != kKeyframeTag && body[0] != kDeltaTag)) return std::nullopt;
  const bool delta = body[0] == kDeltaTag;
  if (delta && base.size() != size) return std::nullopt;
  const unsigned long long content = ZSTD_getFrameContentSize(body.data() + 1, body.size() - 1);
  // A stream is never longer than its record plus a literal marker per field.
  if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR ||
      content > 2 * size + 16)
    return std::nullopt;
  std::string& stream = contexts_->stream;
  stream.resize(static_cast<size_t>(content));
  const size_t n = ZSTD_decompressDCtx(contexts_->decompress, stream.data(), stream.size(),
                                       body.data() + 1, body.size() - 1);
  if (ZSTD_isError(n) || n != stream.size()) return std::nullopt;
  const std::string blank(delta ? 0 : size, ' ');
  std::string record;
  if (!Untransform(stream, delta ? base : std::string_view(blank), record, contexts_->ranks))
    return std::nullopt;
  return record;
}

bool RecordCodec::IsKeyframe(std::string_view body) {
  return !body.empty() && body[0] == kKeyframeTag;
}

}  // namespace torvane
