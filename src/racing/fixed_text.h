// A short CP932 text of bounded length held inline (no allocation), for the fields of the day data.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace torvane {

template <size_t N>
struct FixedText {
  static_assert(N < 256);
  char bytes[N];
  uint8_t size;

  std::string_view view() const { return {bytes, size}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return size == 0; }
  void clear() { size = 0; }
  // Keeps at most N bytes.
  void assign(std::string_view text) {
    size = static_cast<uint8_t>(text.size() < N ? text.size() : N);
    std::memcpy(bytes, text.data(), size);
  }
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
};

}  // namespace torvane
