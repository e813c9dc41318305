// The stored form of an odds record: a zstd frame of the record's fields written as differences
// from a base. A keyframe's base is a blank record; a delta's is an earlier record of the same
// race and kind (the store chooses which), so that a field that kept its value costs next to
// nothing and one that moved a little costs its small difference. Odds fields are differences of
// values, a popularity rank the difference from the rank its entry's odds give it, any other
// field "as in the base" or its bytes; bytes outside the odds lists are XOR-ed with the base's.
// Once enough records of a kind are stored, the frames are compressed with a dictionary trained
// from them. A keyframe every kKeyframeInterval records keeps the chain a lookup decodes short.
// docs/archive.md has the figures that chose this form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvane {

// A keyframe starts the chain of a race and kind and every kKeyframeInterval-th record after it.
// Chains written earlier have a keyframe every 16 records (the first layout) or 32 (the second);
// they read the same.
inline constexpr int kKeyframeInterval = 64;

// zstd dictionaries for the bodies of one kind of record (O1-O5), one for keyframes and one for
// deltas, trained from the archive's own records (RecordCodec::TrainDictionary). A small body
// then carries no entropy tables of its own: the day's bodies take about a tenth less. What a
// dictionary id names never changes, so a body stays readable as long as its dictionary is
// kept.
class CodecDictionaries {
 public:
  CodecDictionaries();
  ~CodecDictionaries();
  CodecDictionaries(const CodecDictionaries&) = delete;
  CodecDictionaries& operator=(const CodecDictionaries&) = delete;

  // Adds the dictionary stored under id (> 0) for records of `kind`, keyframes or deltas; it is
  // then the one Encode uses for them. False when the content is no dictionary.
  bool Add(std::int64_t id, int kind, bool keyframes, std::string_view content);
  bool Has(int kind, bool keyframes) const;
  // Whether a body naming this dictionary can be read (0, no dictionary: always).
  bool Knows(std::int64_t id) const;
  void Clear();

 private:
  friend class RecordCodec;
  struct Entry;
  const Entry* ForClass(int kind, bool keyframes) const;
  const Entry* ById(std::int64_t id) const;
  std::map<std::int64_t, std::shared_ptr<Entry>> by_id_;
  std::map<std::pair<int, bool>, std::shared_ptr<Entry>> by_class_;
};

class RecordCodec {
 public:
  RecordCodec();
  ~RecordCodec();
  RecordCodec(const RecordCodec&) = delete;
  RecordCodec& operator=(const RecordCodec&) = delete;

  // The body of a record: a keyframe when base is empty, else a delta against base (a record of
  // the same width), compressed with the dictionaries' one for its kind when there is one. Every
  // body is decoded once before it is given out; empty on failure, including a body that would
  // not decode to the record exactly.
  std::string Encode(std::string_view record, std::string_view base,
                     const CodecDictionaries* dictionaries = nullptr);
  // The record of a body: base is the previous record of the chain for a delta, ignored for a
  // keyframe. nullopt when the body is damaged, is not `size` bytes, a delta has no base of
  // that size, or the body's dictionary is not among `dictionaries`.
  std::optional<std::string> Decode(std::string_view body, std::string_view base, size_t size,
                                    const CodecDictionaries* dictionaries = nullptr);
  // Whether a body is a keyframe (false for a delta or a damaged body).
  static bool IsKeyframe(std::string_view body);
  // The id of the dictionary a body needs (0: none); nullopt for a damaged body.
  static std::optional<std::int64_t> DictionaryOf(std::string_view body);
  // A dictionary for the bodies of (record, base) pairs of one kind: all keyframes (base empty)
  // or all deltas. nullopt when zstd finds too little in them to train on.
  std::optional<std::string> TrainDictionary(
      std::span<const std::pair<std::string, std::string>> samples);

 private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
};

}  // namespace torvane
