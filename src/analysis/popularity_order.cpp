#include "analysis/popularity_order.h"

#include <algorithm>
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

void CombinationOrder::Sort() { std::sort(keys_.begin(), keys_.begin() + size_); }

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

void ShareOrder::Add(double share, int number) {
  Key& k = keys_[size_++];
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%10.3f%2d", share, number);
  if (n < 0) n = 0;
  // A share never needs more than ten characters (it is at most 800 %); keep the comparison
  // well-defined anyway by cutting at the buffer.
  k.length = std::min(n, static_cast<int>(sizeof k.text));
  std::memcpy(k.text, buffer, static_cast<size_t>(k.length));
  k.number = number;
}

void ShareOrder::Sort() {
  auto less = [](const Key& a, const Key& b) {
    int n = std::min(a.length, b.length);
    int c = std::memcmp(a.text, b.text, static_cast<size_t>(n));
    return c != 0 ? c < 0 : a.length < b.length;
  };
  for (int i = 1; i < size_; ++i) {
    Key k = keys_[i];
    int j = i - 1;
    while (j >= 0 && less(k, keys_[j])) {
      keys_[j + 1] = keys_[j];
      --j;
    }
    keys_[j + 1] = k;
  }
}

}  // namespace torvane
