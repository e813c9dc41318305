// Popularity orders: the sorted key lists every rank of the day data is read from.
//
// The ranks are defined by sorting fixed-width text keys (odds "%6.1f", vote shares "%10.3f",
// numbers "%2d", combination labels) as byte strings, ties falling to the next field. Building and
// sorting those texts for every list of every race is the hot path of a day load, so the orders
// here reproduce the same byte order with compact keys and no allocation:
//
// - a combination list is ordered by (odds, label); the label order equals the index order, so a
//   key is the odds in tenths and the index packed into one integer. Odds are compared by value:
//   for every value below 10000.0 that is exactly the text order, and a value of 10000.0 or more
//   (which "%6.1f" cannot hold in six bytes) ranks after the smaller ones instead of falling
//   between them;
// - the win and place lists, whose second field may hold a sentinel (-1.0, -2.0) that sorts by
//   its text, use the real 14-byte text keys.
#pragma once

#include <array>
#include <cstdint>

#include "racing/combinations.h"

namespace torvane {

// "%6.1f" of tenths / 10 into out[0..5]; tenths must lie in -9999..99999.
void FormatOdds6(int tenths, char* out);

// A sorted list of (odds, combination index) pairs for one bet type. Combinations are added in
// index order and sorted stably by odds, so equal odds keep the index (label) order.
class CombinationOrder {
 public:
  static constexpr int kMaxTenths = (1 << 24) - 1;  // far above any six-digit odds field

  void Clear() { size_ = 0; }
  // Odds in tenths (> 0) and the combination index (1..1023), in increasing index order.
  void Add(int tenths, int index) {
    if (tenths > kMaxTenths) tenths = kMaxTenths;
    keys_[size_++] = (static_cast<uint32_t>(tenths) << 10) | static_cast<uint32_t>(index);
  }
  void Sort();
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Combination index at 0-based position i.
  int IndexAt(int i) const { return static_cast<int>(keys_[i] & 0x3FF); }

 private:
  std::array<uint32_t, kSRFCount> keys_;
  std::array<uint32_t, kSRFCount> spare_;
  int size_ = 0;
};

// A sorted list of horse keys: odds(primary) + odds(secondary) + "%2d" number.
class HorseOddsOrder {
 public:
  void Clear() { size_ = 0; }
  void Add(int primary_tenths, int secondary_tenths, int number);
  void Sort();
  int size() const { return size_; }
  int NumberAt(int i) const { return keys_[i].number; }

 private:
  struct Key {
    char text[14];
    int number;
  };
  std::array<Key, kMaxHorses> keys_;
  int size_ = 0;
};

// A sorted list of vote-share keys: "%10.3f" share + "%2d" number. For the positive shares of a
// race (well below a million) the text order of "%10.3f" is the order of the value rounded to
// thousandths exactly as printf rounds it, so that rounded value is the key.
class ShareOrder {
 public:
  void Clear() { size_ = 0; }
  void Add(double share, int number);
  void Sort();
  int size() const { return size_; }
  int NumberAt(int i) const { return keys_[i].number; }

 private:
  struct Key {
    long long thousandths;
    int number;
  };
  std::array<Key, kMaxHorses> keys_;
  int size_ = 0;
};

// A positive value rounded to thousandths as "%.3f" rounds it.
long long RoundedThousandths(double value);

}  // namespace torvane
