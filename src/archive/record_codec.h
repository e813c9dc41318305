// The stored form of an odds record: a zstd frame of the record's fields written as differences
// from a base. A keyframe's base is a blank record; a delta's is an earlier record of the same
// race and kind (the store chooses which), so that a field that kept its value costs next to
// nothing and one that moved a little costs its small difference. Odds fields are differences of values, a popularity rank the
// difference from the rank its entry's odds give it, any other field "as in the base" or its
// bytes; bytes outside the odds lists are XOR-ed with the base's. A keyframe every
// kKeyframeInterval records keeps the chain a lookup decodes short. docs/archive.md has the
// figures that chose this form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// A keyframe starts the chain of a race and kind and every kKeyframeInterval-th record after it.
// Chains written before 2026-12-14 have a keyframe every 16 records; they read the same.
inline constexpr int kKeyframeInterval = 32;

class RecordCodec {
 public:
  RecordCodec();
  ~RecordCodec();
  RecordCodec(const RecordCodec&) = delete;
  RecordCodec& operator=(const RecordCodec&) = delete;

  // The body of a record: a keyframe when base is empty, else a delta against base (a record of
  // the same width). Every body is decoded once before it is given out; empty on failure,
  // including a body that would not decode to the record exactly.
  std::string Encode(std::string_view record, std::string_view base);
  // The record of a body: base is the previous record of the chain for a delta, ignored for a
  // keyframe. nullopt when the body is damaged, is not `size` bytes, or a delta has no base of
  // that size.
  std::optional<std::string> Decode(std::string_view body, std::string_view base, size_t size);
  // Whether a body is a keyframe (false for a delta or a damaged body).
  static bool IsKeyframe(std::string_view body);

 private:
  struct Contexts;
  std::unique_ptr<Contexts> contexts_;
};

}  // namespace torvane
