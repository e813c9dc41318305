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

#include <algorithm>
#include <array>
#include <cstdint>

#include "racing/combinations.h"

namespace torvane {

// "%6.1f" of tenths / 10 into out[0..5]; tenths must lie in -9999..99999.
void FormatOdds6(int tenths, char* out);

// Odds in tenths; the values come from one-decimal fields, so the rounding is exact.
inline int OddsInTenths(double odds) {
  return odds >= 0 ? static_cast<int>(odds * 10.0 + 0.5) : -static_cast<int>(-odds * 10.0 + 0.5);
}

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
  // Clear, Add of every combination c = 1 .. N - 1 whose odds[c] are present (> 0), and Sort.
  template <size_t N>
  void Fill(const double (&odds)[N]);
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Combination index at 0-based position i.
  int IndexAt(int i) const { return static_cast<int>(keys_[i] & 0x3FF); }

 private:
  std::array<uint32_t, kSRFCount> keys_;
  std::array<uint32_t, kSRFCount> spare_;
  std::array<uint32_t, (1u << 14)> high_counts_;  // buckets of the sort's second pass (key >> 18)
  int size_ = 0;

  // Sort, given the largest key.
  void SortKeys(uint32_t max_key);
};

template <size_t N>
void CombinationOrder::Fill(const double (&odds)[N]) {
  static_assert(N - 1 <= kSRFCount);
  // The hottest loop of the derivation. Present and absent odds alternate (combinations beyond
  // the field are absent), so instead of a jump per combination every key is written at the next
  // place and the count advances only for present odds. The count is kept in a local: stores into
  // keys_ may alias size_, which would otherwise be written back on every key.
  int size = 0;
  uint32_t max_key = 0;
  for (size_t c = 1; c < N; ++c) {
    const bool present = odds[c] > 0;
    int tenths = OddsInTenths(present ? odds[c] : 0.0);
    if (tenths > kMaxTenths) tenths = kMaxTenths;
    const uint32_t key = (static_cast<uint32_t>(tenths) << 10) | static_cast<uint32_t>(c);
    keys_[size] = key;
    size += present ? 1 : 0;
    max_key = std::max(max_key, present ? key : 0u);
  }
  size_ = size;
  SortKeys(max_key);
}

// A sorted list of horse keys: odds(primary) + odds(secondary) + "%2d" number.
class HorseOddsOrder {
 public:
  void Clear() { size_ = 0; }
  void Add(int primary_tenths, int secondary_tenths, int number);
  void Sort();
  int size() const { return size_; }
  int NumberAt(int i) const { return keys_[i].number; }

 private:
  // The 14-byte text key, held as two big-endian numbers (its bytes 0-7 and 6-13) so that the
  // byte order of two texts is found with integer comparisons.
  struct Key {
    uint64_t head;
    uint64_t tail;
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
