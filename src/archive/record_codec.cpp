#include "archive/record_codec.h"

#include <zdict.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <span>
#include <vector>

#include "racing/records.h"

namespace torvane {
namespace {

// Body tags. The first form ('K', 'D') is the tag and a whole zstd frame; the second ('k', 'd')
// the tag, the id of the dictionary the frame was compressed with (a varint, 0 for none) and the
// frame without its magic number. Bodies are written in the second form; both are read.
constexpr char kKeyframeTag = 'K';
constexpr char kDeltaTag = 'D';
constexpr char kDictKeyframeTag = 'k';
constexpr char kDictDeltaTag = 'd';
constexpr int kLevel = 9;
// The size of a trained dictionary: measured, 1.5 KB gave within 0.03 % of the raw bytes what 2,
// 4 or 8 KB gave, and the ten of a database fit in one page.
constexpr size_t kDictionaryCapacity = 1536;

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
  std::vector<std::int64_t> odds;  // the entries' odds, -1 when not digits
  std::vector<std::uint64_t> keys;
  std::vector<std::int64_t> ranks;
};

// Fills scratch.ranks from the odds in scratch.odds (one per entry, -1 when not digits).
void RanksOfOdds(const OddsList& list, RankScratch& scratch) {
  std::vector<std::uint64_t>& keys = scratch.keys;
  keys.clear();
  for (int i = 0; i < list.count; ++i) {
    const std::int64_t odds = scratch.odds[static_cast<size_t>(i)];
    if (odds >= 0)
      keys.push_back(static_cast<std::uint64_t>(odds) << 16 | static_cast<unsigned>(i));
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

// Fills scratch.ranks from the odds of a record.
void ExpectedRanks(std::string_view record, const OddsList& list, RankScratch& scratch) {
  const int entry = EntryWidth(list);
  const size_t width = static_cast<size_t>(list.widths[0]);
  scratch.odds.resize(static_cast<size_t>(list.count));
  for (int i = 0; i < list.count; ++i)
    scratch.odds[static_cast<size_t>(i)] =
        DigitsValue(record.substr(static_cast<size_t>(list.start - 1 + entry * i), width));
  RanksOfOdds(list, scratch);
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

// Field tokens. A field of digits is its value's difference z from the expected value,
// zigzag-encoded; other fields are the base field's bytes or their own bytes after the token.
// The expected value of a rank is the rank its entry's odds give it (ExpectedRanks), of any other
// field (or a rank whose odds are not digits) the base field's value (0 when not digits).
//   first form (bodies 'K', 'D'):  2z digits, 1 as in the base, 3 own bytes
//   second form ('k', 'd'):        z + 2 digits, 0 as in the base, 1 own bytes
// The second keeps a difference of up to 63 either way in one byte.
struct Tokens {
  std::uint64_t same_as_base, literal;
  std::uint64_t Digits(std::uint64_t z) const { return second_form ? z + 2 : z << 1; }
  // The zigzag difference of a digits token; false for a token that is none.
  bool DigitsOf(std::uint64_t token, std::uint64_t& z) const {
    if (second_form) {
      z = token - 2;
      return token >= 2;
    }
    z = token >> 1;
    return token % 2 == 0;
  }
  bool second_form;
};
constexpr Tokens kFirstForm{1, 3, false};
constexpr Tokens kSecondForm{0, 1, true};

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
std::string Transform(std::string_view record, std::string_view base, RankScratch& scratch,
                      const Tokens& tokens) {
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
          PutVarint(out, tokens.Digits(ZigZag(v - p)));
        } else if (field == was) {
          PutVarint(out, tokens.same_as_base);
        } else {
          PutVarint(out, tokens.literal);
          out.append(field);
        }
      });
  return out;
}

// 10^n for the widths of the lists' fields (at most 6 digits).
constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// A field of digits only, as a number; -1 otherwise (the decoder's form of DigitsValue).
inline std::int64_t DigitsAt(const char* field, size_t n) {
  std::int64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned d = static_cast<unsigned char>(field[i]) - '0';
    if (d > 9) return -1;
    v = v * 10 + d;
  }
  return n == 0 ? -1 : v;
}

// Writes u as n digits (u < 10^n), two at a time.
inline void WriteDigits(char* field, size_t n, std::uint32_t u) {
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  size_t k = n;
  for (; k >= 2; k -= 2, u /= 100) std::memcpy(field + k - 2, &kPairs[2 * (u % 100)], 2);
  if (k == 1) field[0] = static_cast<char>('0' + u % 10);
}

// The record of a stream and its base; false when the stream does not fit. It reads what
// Transform wrote in the same order (Walk's), but column by column with plain pointers, and
// leaves a field alone when its value is the base's: the record starts as a copy of the base.
bool Untransform(std::string_view stream, std::string_view base, std::string& record,
                 RankScratch& scratch, const Tokens& tokens) {
  record.assign(base);
  const Layout* layout = LayoutOf(base.size());
  const char* in = stream.data();
  const char* const end = in + stream.size();
  char* const out = record.data();
  const char* const was = base.data();

  // The bytes outside the lists, XOR-ed with the base's.
  size_t at = 0;
  const auto outside = [&](size_t from, size_t n) {
    if (static_cast<size_t>(end - in) < n) return false;
    for (size_t i = 0; i < n; ++i) out[from + i] = static_cast<char>(in[i] ^ was[from + i]);
    in += n;
    return true;
  };
  if (layout != nullptr) {
    for (const OddsList& list : layout->lists) {
      const size_t begin = static_cast<size_t>(list.start - 1);
      if (begin > at && !outside(at, begin - at)) return false;
      at = begin + static_cast<size_t>(EntryWidth(list) * list.count);
    }
  }
  if (base.size() > at && !outside(at, base.size() - at)) return false;
  if (layout == nullptr) return in == end;

  // The fields, list by list and field by field across the entries.
  const std::vector<std::int64_t>& ranks = scratch.ranks;
  for (const OddsList& list : layout->lists) {
    const size_t entry = static_cast<size_t>(EntryWidth(list));
    size_t field_offset = 0;
    for (size_t f = 0; f < list.widths.size(); ++f) {
      const size_t n = static_cast<size_t>(list.widths[f]);
      const bool rank = f == RankField(list);
      const bool odds = f == 0;  // kept for the ranks: each entry's odds as decoded
      if (odds) scratch.odds.resize(static_cast<size_t>(list.count));
      if (rank) RanksOfOdds(list, scratch);
      const size_t first = static_cast<size_t>(list.start - 1) + field_offset;
      for (int i = 0; i < list.count; ++i) {
        const size_t pos = first + entry * static_cast<size_t>(i);
        std::uint64_t token;
        if (in < end && (static_cast<unsigned char>(*in) & 0x80) == 0) {
          token = static_cast<unsigned char>(*in++);
        } else {
          size_t read = static_cast<size_t>(in - stream.data());
          if (!GetVarint(stream, read, token)) return false;
          in = stream.data() + read;
        }
        if (token == tokens.same_as_base) {  // already copied with the base
          if (odds) scratch.odds[static_cast<size_t>(i)] = DigitsAt(was + pos, n);
          continue;
        }
        if (token == tokens.literal) {
          if (static_cast<size_t>(end - in) < n) return false;
          std::memcpy(out + pos, in, n);
          in += n;
          if (odds) scratch.odds[static_cast<size_t>(i)] = DigitsAt(out + pos, n);
          continue;
        }
        std::uint64_t z = 0;
        if (!tokens.DigitsOf(token, z)) return false;
        const std::int64_t base_value = DigitsAt(was + pos, n);
        const std::int64_t expected = rank && ranks[static_cast<size_t>(i)] >= 0
                                          ? ranks[static_cast<size_t>(i)]
                                          : std::max<std::int64_t>(base_value, 0);
        const std::int64_t v = expected + UnZigZag(z);
        if (v < 0 || v >= kPowersOfTen[n]) return false;  // more digits than the field
        if (odds) scratch.odds[static_cast<size_t>(i)] = v;
        if (v == base_value) continue;  // the base's digits are in place
        WriteDigits(out + pos, n, static_cast<std::uint32_t>(v));
      }
      field_offset += n;
    }
  }
  return in == end;
}

// The four bytes every zstd frame begins with: not stored (bodies of the second form), put back
// before a frame is read.
constexpr char kFrameMagic[4] = {'\x28', '\xB5', '\x2F', '\xFD'};

// The kind (1-5) of a record of this width; 0 for none.
int KindOfWidth(size_t width) {
  for (int k = 1; k <= 5; ++k)
    if (static_cast<size_t>(kWidthO[k]) == width) return k;
  return 0;
}

}  // namespace

struct CodecDictionaries::Entry {
  std::int64_t id = 0;
  ZSTD_CDict* compress = nullptr;
  ZSTD_DDict* decompress = nullptr;
  ~Entry() {
    ZSTD_freeCDict(compress);
    ZSTD_freeDDict(decompress);
  }
};

CodecDictionaries::CodecDictionaries() = default;
CodecDictionaries::~CodecDictionaries() = default;

bool CodecDictionaries::Add(std::int64_t id, int kind, bool keyframes, std::string_view content) {
  if (id <= 0 || kind < 1 || kind > 5 || content.empty()) return false;
  auto entry = std::make_shared<Entry>();
  entry->id = id;
  entry->compress = ZSTD_createCDict(content.data(), content.size(), kLevel);
  entry->decompress = ZSTD_createDDict(content.data(), content.size());
  if (entry->compress == nullptr || entry->decompress == nullptr) return false;
  by_id_[id] = entry;
  by_class_[{kind, keyframes}] = std::move(entry);
  return true;
}

bool CodecDictionaries::Has(int kind, bool keyframes) const {
  return by_class_.contains({kind, keyframes});
}

bool CodecDictionaries::Knows(std::int64_t id) const { return id == 0 || by_id_.contains(id); }

void CodecDictionaries::Clear() {
  by_id_.clear();
  by_class_.clear();
}

const CodecDictionaries::Entry* CodecDictionaries::ForClass(int kind, bool keyframes) const {
  const auto found = by_class_.find({kind, keyframes});
  return found == by_class_.end() ? nullptr : found->second.get();
}

const CodecDictionaries::Entry* CodecDictionaries::ById(std::int64_t id) const {
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second.get();
}

struct RecordCodec::Contexts {
  ZSTD_CCtx* compress = ZSTD_createCCtx();
  ZSTD_DCtx* decompress = ZSTD_createDCtx();
  RankScratch ranks;
  std::string stream;  // a decoded body, kept between records
  std::string frame;   // a stored frame with its magic number put back
  ~Contexts() {
    ZSTD_freeCCtx(compress);
    ZSTD_freeDCtx(decompress);
  }
};

RecordCodec::RecordCodec() : contexts_(std::make_unique<Contexts>()) {}
RecordCodec::~RecordCodec() = default;

std::string RecordCodec::Encode(std::string_view record, std::string_view base,
                                const CodecDictionaries* dictionaries) {
  const bool delta = !base.empty();
  if (delta && base.size() != record.size()) return {};
  const std::string blank(delta ? 0 : record.size(), ' ');
  const std::string stream =
      Transform(record, delta ? base : std::string_view(blank), contexts_->ranks, kSecondForm);
  const CodecDictionaries::Entry* dictionary =
      dictionaries != nullptr ? dictionaries->ForClass(KindOfWidth(record.size()), !delta)
                              : nullptr;
  ZSTD_CCtx* cctx = contexts_->compress;
  ZSTD_CCtx_reset(cctx, ZSTD_reset_session_and_parameters);
  if (ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kLevel)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_dictIDFlag, 0)) ||
      (dictionary != nullptr && ZSTD_isError(ZSTD_CCtx_refCDict(cctx, dictionary->compress))))
    return {};
  std::string frame(ZSTD_compressBound(stream.size()), '\0');
  const size_t n = ZSTD_compress2(cctx, frame.data(), frame.size(), stream.data(), stream.size());
  if (ZSTD_isError(n) || n < sizeof kFrameMagic ||
      frame.compare(0, sizeof kFrameMagic, kFrameMagic, sizeof kFrameMagic) != 0)
    return {};
  std::string body(1, delta ? kDictDeltaTag : kDictKeyframeTag);
  PutVarint(body, static_cast<std::uint64_t>(dictionary != nullptr ? dictionary->id : 0));
  body.append(frame, sizeof kFrameMagic, n - sizeof kFrameMagic);
  // What is stored must give the record back byte for byte: a body that would not is refused
  // (the append fails and says so) rather than kept.
  const std::optional<std::string> back = Decode(body, base, record.size(), dictionaries);
  if (!back || *back != record) return {};
  return body;
}

std::optional<std::string> RecordCodec::Decode(std::string_view body, std::string_view base,
                                               size_t size, const CodecDictionaries* dictionaries) {
  if (body.empty()) return std::nullopt;
  const char tag = body[0];
  const bool delta = tag == kDeltaTag || tag == kDictDeltaTag;
  if (delta && base.size() != size) return std::nullopt;
  // The frame: after the tag (first form), or after the tag and the dictionary's id without its
  // magic number (second form).
  std::string_view frame;
  const CodecDictionaries::Entry* dictionary = nullptr;
  if (tag == kKeyframeTag || tag == kDeltaTag) {
    frame = body.substr(1);
  } else if (tag == kDictKeyframeTag || tag == kDictDeltaTag) {
    size_t at = 1;
    std::uint64_t id = 0;
    if (!GetVarint(body, at, id)) return std::nullopt;
    if (id != 0) {
      dictionary = dictionaries != nullptr ? dictionaries->ById(static_cast<std::int64_t>(id))
                                           : nullptr;
      if (dictionary == nullptr) return std::nullopt;
    }
    std::string& whole = contexts_->frame;
    whole.assign(kFrameMagic, sizeof kFrameMagic);
    whole.append(body.substr(at));
    frame = whole;
  } else {
    return std::nullopt;
  }
  const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
  // A stream is never longer than its record plus a literal marker per field.
  if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR ||
      content > 2 * size + 16)
    return std::nullopt;
  std::string& stream = contexts_->stream;
  stream.resize(static_cast<size_t>(content));
  const size_t n =
      dictionary != nullptr
          ? ZSTD_decompress_usingDDict(contexts_->decompress, stream.data(), stream.size(),
                                       frame.data(), frame.size(), dictionary->decompress)
          : ZSTD_decompressDCtx(contexts_->decompress, stream.data(), stream.size(), frame.data(),
                                frame.size());
  if (ZSTD_isError(n) || n != stream.size()) return std::nullopt;
  const std::string blank(delta ? 0 : size, ' ');
  std::string record;
  const Tokens& tokens = tag == kKeyframeTag || tag == kDeltaTag ? kFirstForm : kSecondForm;
  if (!Untransform(stream, delta ? base : std::string_view(blank), record, contexts_->ranks,
                   tokens))
    return std::nullopt;
  return record;
}

bool RecordCodec::IsKeyframe(std::string_view body) {
  return !body.empty() && (body[0] == kKeyframeTag || body[0] == kDictKeyframeTag);
}

std::optional<std::int64_t> RecordCodec::DictionaryOf(std::string_view body) {
  if (body.empty()) return std::nullopt;
  if (body[0] == kKeyframeTag || body[0] == kDeltaTag) return 0;
  if (body[0] != kDictKeyframeTag && body[0] != kDictDeltaTag) return std::nullopt;
  size_t at = 1;
  std::uint64_t id = 0;
  if (!GetVarint(body, at, id)) return std::nullopt;
  return static_cast<std::int64_t>(id);
}

std::optional<std::string> RecordCodec::TrainDictionary(
    std::span<const std::pair<std::string, std::string>> samples) {
  std::string streams;
  std::vector<size_t> sizes;
  for (const auto& [record, base] : samples) {
    if (!base.empty() && base.size() != record.size()) return std::nullopt;
    const std::string blank(base.empty() ? record.size() : 0, ' ');
    const std::string stream =
        Transform(record, base.empty() ? std::string_view(blank) : std::string_view(base),
                  contexts_->ranks, kSecondForm);
    streams += stream;
    sizes.push_back(stream.size());
  }
  if (sizes.empty()) return std::nullopt;
  std::string dictionary(kDictionaryCapacity, '\0');
  const size_t n = ZDICT_trainFromBuffer(dictionary.data(), dictionary.size(), streams.data(),
                                         sizes.data(), static_cast<unsigned>(sizes.size()));
  if (ZDICT_isError(n)) return std::nullopt;
  dictionary.resize(n);
  return dictionary;
}

}  // namespace torvane
