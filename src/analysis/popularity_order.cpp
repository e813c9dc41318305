#include "analysis/popularity_order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace torvane {

void FormatOdds6(int tenths, char* out) {
  char digits[8];
  int n = 0;
  bool negative = tenths < 0;
  unsigned v = negative ? static_cast<unsigned>(-tenths) : static_cast<unsigned>(tenths);
  digits[n++] = static_cast<char>('0' + v % 10);
  digits[n++] = '.';
  v /= 10;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 7);
  if (negative) digits[n++] = '-';
  int pad = 6 - n;
  for (int i = 0; i < pad; ++i) out[i] = ' ';
  for (int i = 0; i < n && pad + i < 6; ++i) out[pad + i] = digits[n - 1 - i];
}

void CombinationOrder::Sort() {
  uint32_t max_key = 0;
  for (int i = 0; i < size_; ++i) max_key = std::max(max_key, keys_[i]);
  SortKeys(max_key);
}

void CombinationOrder::SortKeys(uint32_t max_key) {
  if (size_ < 32) {
    std::sort(keys_.begin(), keys_.begin() + size_);
    return;
  }
  // The keys are distinct (each holds its own index), so the result is simply the keys in
  // increasing order, whatever the method. Here: a stable LSD radix sort of the odds bits (the
  // index bits below them are already in order) in two passes, the low 8 bits of the odds and
  // then all the bits above them. The second pass needs only as many buckets as the largest key
  // has (about 400 for odds up to 9999.9); a pass whose digit is the same for every key is
  // skipped.
  constexpr int kLowShift = 10, kHighShift = 18;
  const uint32_t high_buckets = (max_key >> kHighShift) + 1;
  uint32_t low_counts[256] = {};
  std::fill_n(high_counts_.begin(), high_buckets, 0u);
  for (int i = 0; i < size_; ++i) {
    ++low_counts[(keys_[i] >> kLowShift) & 0xFF];
    ++high_counts_[keys_[i] >> kHighShift];
  }
  uint32_t* from = keys_.data();
  uint32_t* to = spare_.data();
  auto pass = [&](uint32_t* counts, uint32_t buckets, auto digit) {
    if (counts[digit(from[0])] == static_cast<uint32_t>(size_)) return;
    uint32_t offset = 0;
    for (uint32_t b = 0; b < buckets; ++b) {
      const uint32_t n = counts[b];
      counts[b] = offset;
      offset += n;
    }
    for (int i = 0; i < size_; ++i) to[counts[digit(from[i])]++] = from[i];
    std::swap(from, to);
  };
  pass(low_counts, 256, [](uint32_t key) { return (key >> kLowShift) & 0xFF; });
  pass(high_counts_.data(), high_buckets, [](uint32_t key) { return key >> kHighShift; });
  if (from != keys_.data()) std::copy(from, from + size_, keys_.data());
}

namespace {

// The bytes as one unsigned big-endian number: numbers of equal-length byte strings compare as
// the strings compare byte by byte (memcmp order).
uint64_t BigEndian8(const char* bytes) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

}  // namespace

void HorseOddsOrder::Add(int primary_tenths, int secondary_tenths, int number) {
  char text[14];
  FormatOdds6(primary_tenths, text);
  FormatOdds6(secondary_tenths, text + 6);
  text[12] = number < 10 ? ' ' : static_cast<char>('0' + number / 10);
  text[13] = static_cast<char>('0' + number % 10);
  Key& k = keys_[size_++];
  // Bytes 0-7, then 6-13: when the first eight bytes are equal, bytes 6-7 are too, so the second
  // number orders by bytes 8-13 alone.
  k.head = BigEndian8(text);
  k.tail = BigEndian8(text + 6);
  k.number = number;
}

void HorseOddsOrder::Sort() {
  auto greater = [](const Key& a, const Key& b) {
    return a.head != b.head ? a.head > b.head : a.tail > b.tail;
  };
  // At most 18 keys: insertion sort, stable and allocation-free.
  for (int i = 1; i < size_; ++i) {
    Key k = keys_[i];
    int j = i - 1;
    while (j >= 0 && greater(keys_[j], k)) {
      keys_[j + 1] = keys_[j];
      --j;
    }
    keys_[j + 1] = k;
  }
}

long long RoundedThousandths(double value) {
  double scaled = value * 1000.0;
  double whole = std::floor(scaled);
  double fraction = scaled - whole;
  // The product is within a few units of 1e-12 of the exact value; only a fraction that close
  // to one half can round differently, and there printf decides.
  if (std::fabs(fraction - 0.5) < 1e-6) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.3f", value);
    long long out = 0;
    for (int i = 0; i < n; ++i)
      if (text[i] >= '0' && text[i] <= '9') out = out * 10 + (text[i] - '0');
    return out;
  }
  return static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
}

void ShareOrder::Add(double share, int number) { keys_[size_++] = {RoundedThousandths(share), number}; }

void ShareOrder::Sort() {
  auto less = [](const Key& a, const Key& b) {
    return a.thousandths != b.thousandths ? a.thousandths < b.thousandths : a.number < b.number;
  };
  std::sort(keys_.begin(), keys_.begin() + size_, less);
}

}  // namespace torvane
