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
  if (size_ < 32) {
    std::sort(keys_.begin(), keys_.begin() + size_);
    return;
  }
  // Stable LSD radix sort on the three bytes of the odds (the index bits below them are already
  // in order); a pass whose byte is the same for every key is skipped.
  uint32_t counts[3][256] = {};
  for (int i = 0; i < size_; ++i) {
    uint32_t tenths = keys_[i] >> 10;
    ++counts[0][tenths & 0xFF];
    ++counts[1][(tenths >> 8) & 0xFF];
    ++counts[2][(tenths >> 16) & 0xFF];
  }
  uint32_t* from = keys_.data();
  uint32_t* to = spare_.data();
  for (int pass = 0; pass < 3; ++pass) {
    const int shift = 10 + 8 * pass;
    uint32_t* c = counts[pass];
    if (c[(from[0] >> shift) & 0xFF] == static_cast<uint32_t>(size_)) continue;
    uint32_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      uint32_t n = c[b];
      c[b] = offset;
      offset += n;
    }
    for (int i = 0; i < size_; ++i) to[c[(from[i] >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys_.data()) std::copy(from, from + size_, keys_.data());
}

void HorseOddsOrder::Add(int primary_tenths, int secondary_tenths, int number) {
  Key& k = keys_[size_++];
  FormatOdds6(primary_tenths, k.text);
  FormatOdds6(secondary_tenths, k.text + 6);
  k.text[12] = number < 10 ? ' ' : static_cast<char>('0' + number / 10);
  k.text[13] = static_cast<char>('0' + number % 10);
  k.number = number;
}

void HorseOddsOrder::Sort() {
  // At most 18 keys: insertion sort, stable and allocation-free.
  for (int i = 1; i < size_; ++i) {
    Key k = keys_[i];
    int j = i - 1;
    while (j >= 0 && std::memcmp(keys_[j].text, k.text, sizeof k.text) > 0) {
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
