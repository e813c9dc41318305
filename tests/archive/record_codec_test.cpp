// The stored form of odds records gives every record back byte for byte, whatever its fields
// hold: digits that move, blanks, "****" and "----", and bytes that are no text at all, as a
// keyframe and as a delta against another record of the same kind.
#include "archive/record_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "racing/records.h"
#include "support/records.h"

namespace torvane {
namespace {

constexpr std::string_view kRace = "2026060605030411";

// The record with `changes` bytes replaced at random places by bytes drawn from `alphabet`.
std::string Mutated(std::string record, std::mt19937& rng, int changes, std::string_view alphabet) {
  std::uniform_int_distribution<size_t> place(0, record.size() - 1);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < changes; ++i) record[place(rng)] = alphabet[pick(rng)];
  return record;
}

TEST(RecordCodecTest, EveryRecordComesBackExactlyAsKeyframeAndAsDelta) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  const struct {
    const char* name;
    std::string alphabet;
    int changes;
  } cases[] = {
      {"odds that move", "0123456789", 40},
      {"blanks and marks", " *-0123456789", 40},
      {"any byte", every_byte, 40},
      {"a record rewritten", every_byte, 20000},
  };
  std::mt19937 rng(20261214);
  RecordCodec codec;
  for (int kind = 1; kind <= 5; ++kind) {
    const std::string base = test::OddsRecord(kind, kRace);
    ASSERT_EQ(base.size(), static_cast<size_t>(kWidthO[kind]));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("O") + std::to_string(kind) + ", " + c.name);
      for (int round = 0; round < 20; ++round) {
        const std::string record = Mutated(base, rng, c.changes, c.alphabet);
        const std::string keyframe = codec.Encode(record, {});
        ASSERT_FALSE(keyframe.empty());
        EXPECT_TRUE(RecordCodec::IsKeyframe(keyframe));
        EXPECT_EQ(codec.Decode(keyframe, {}, record.size()), record);
        const std::string previous = Mutated(base, rng, c.changes, c.alphabet);
        const std::string delta = codec.Encode(record, previous);
        ASSERT_FALSE(delta.empty());
        EXPECT_FALSE(RecordCodec::IsKeyframe(delta));
        EXPECT_EQ(codec.Decode(delta, previous, record.size()), record);
      }
    }
  }
}

TEST(RecordCodecTest, ABodyThatDoesNotFitItsRecordIsRefused) {
  RecordCodec codec;
  const std::string base = test::OddsRecord(2, kRace);
  const std::string delta = codec.Encode(base, base);
  ASSERT_FALSE(delta.empty());
  EXPECT_EQ(codec.Decode(delta, {}, base.size()), std::nullopt);           // a delta without base
  EXPECT_EQ(codec.Decode(delta, base, base.size() + 1), std::nullopt);     // another width
  EXPECT_EQ(codec.Decode(delta.substr(0, delta.size() / 2), base, base.size()), std::nullopt);
  EXPECT_EQ(codec.Decode("X" + delta.substr(1), base, base.size()), std::nullopt);
  EXPECT_TRUE(codec.Encode(base, base.substr(1)).empty());  // a base of another width
}

}  // namespace
}  // namespace torvane
