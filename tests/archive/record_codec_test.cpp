// The stored form of odds records gives every record back byte for byte, whatever its fields
// hold: digits that move, blanks, "****" and "----", and bytes that are no text at all, as a
// keyframe and as a delta against another record of the same kind.
#include "archive/record_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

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

TEST(RecordCodecTest, ABodyWithADictionaryNeedsItAndTheFirstFormStillReads) {
  RecordCodec codec;
  std::mt19937 rng(20261214);
  const std::string base = test::OddsRecord(5, kRace);
  std::vector<std::pair<std::string, std::string>> samples;
  for (int i = 0; i < 40; ++i)
    samples.emplace_back(Mutated(base, rng, 300, "0123456789"),
                         Mutated(base, rng, 300, "0123456789"));
  const std::optional<std::string> content = codec.TrainDictionary(samples);
  ASSERT_TRUE(content.has_value());
  CodecDictionaries dictionaries;
  ASSERT_TRUE(dictionaries.Add(7, 5, /*keyframes=*/false, *content));
  EXPECT_FALSE(dictionaries.Add(8, 6, false, *content));  // no such kind

  const std::string record = Mutated(base, rng, 300, "0123456789");
  const std::string previous = Mutated(base, rng, 300, "0123456789");
  const std::string delta = codec.Encode(record, previous, &dictionaries);
  ASSERT_FALSE(delta.empty());
  EXPECT_EQ(RecordCodec::DictionaryOf(delta), 7);
  EXPECT_EQ(codec.Decode(delta, previous, record.size(), &dictionaries), record);
  EXPECT_EQ(codec.Decode(delta, previous, record.size()), std::nullopt);  // without it
  CodecDictionaries others;
  ASSERT_TRUE(others.Add(9, 5, false, *content));
  EXPECT_EQ(codec.Decode(delta, previous, record.size(), &others), std::nullopt);  // not 7

  // Keyframes of kind 5 have no dictionary here: their bodies need none.
  const std::string keyframe = codec.Encode(record, {}, &dictionaries);
  EXPECT_EQ(RecordCodec::DictionaryOf(keyframe), 0);
  EXPECT_EQ(codec.Decode(keyframe, {}, record.size()), record);

}

// Bodies of the first form (tag 'K' or 'D', then the whole zstd frame, field tokens 2z / 1 / 3),
// as the archive stored them until its third layout, still read: an O1 keyframe and a delta with
// two win odds moved, one withdrawn and a place range changed.
TEST(RecordCodecTest, BodiesOfTheFirstFormStillRead) {
  const std::string base = test::OddsRecord(1, kRace);
  std::string record = base;
  test::PutTan(record, 1, "0035");
  test::PutTan(record, 2, "1234");
  test::PutTan(record, 3, "****");
  test::PutFuku(record, 1, "0012", "0020");
  const std::string keyframe(
      "\x4B\x28\xB5\x2F\xFD\x60\x7C\x00\x1D\x01\x00\xA0\x6F\x11\x10\x12\x10\x12\x16\x10\x15"
      "\x10\x13\x10\x14\x11\x11\x19\x14\x10\x00\x01\x05\x00\x2C\x40\x15\x71\x85\xBC\x88"
      "\xC9\x05\x4D\x80\x21",
      46);
  const std::string delta(
      "\x44\x28\xB5\x2F\xFD\x60\x82\x00\xE5\x00\x00\x80\x00\x00\x8C\x01\xC8\x26\x03\x2A"
      "\x2A\x2A\x2A\x01\x30\x01\x50\x01\x04\x10\x00\x3B\x0A\xDB\xB8\x51\x74\x28\x16",
      39);
  RecordCodec codec;
  EXPECT_TRUE(RecordCodec::IsKeyframe(keyframe));
  EXPECT_FALSE(RecordCodec::IsKeyframe(delta));
  EXPECT_EQ(RecordCodec::DictionaryOf(delta), 0);
  EXPECT_EQ(codec.Decode(keyframe, {}, base.size()), base);
  EXPECT_EQ(codec.Decode(delta, base, base.size()), record);
}

}  // namespace
}  // namespace torvane
