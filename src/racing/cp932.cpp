#include "racing/cp932.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <vector>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace torvane {
namespace {

// The bytes a broken or unmappable UTF-8 character at in spans: its lead byte's length, cut at
// the first byte that does not continue it, so that a following ASCII byte is never swallowed.
size_t BrokenUtf8Length(const char* in, size_t in_left) {
  const unsigned char lead = static_cast<unsigned char>(*in);
  size_t skip = 1;
  if (lead >= 0xF0) skip = 4;
  else if (lead >= 0xE0) skip = 3;
  else if (lead >= 0xC0) skip = 2;
  if (skip > in_left) skip = in_left;
  for (size_t k = 1; k < skip; ++k) {
    if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) return k;
  }
  return skip;
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

#ifndef _WIN32

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; on an invalid sequence either fails (replacement empty) or writes the
  // replacement and skips the offending bytes (one byte, or the whole UTF-8 character).
  std::optional<std::string> Run(std::string_view input, std::string_view replacement,
                                 bool skip_utf8_char) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    char buffer[1024];
    while (in_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t r = iconv(cd_, &in, &in_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a truncated sequence at the end).
      if (replacement.empty()) return std::nullopt;
      out.append(replacement);
      const size_t skip = skip_utf8_char ? BrokenUtf8Length(in, in_left) : 1;
      in += skip;
      in_left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

// The two converters of the calling thread, opened on first use and kept: opening one costs more
// than converting a typical text (the views convert thousands of short texts per race).
Converter& FromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return FromCp932().Run(cp932, {}, false);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Run(utf8, {}, true);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  return FromCp932().Run(cp932, kReplacementUtf8, false).value_or(std::string());
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  return ToCp932().Run(utf8, "?", true).value_or(std::string());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }

}  // namespace torvane

#else  // _WIN32

constexpr char16_t kNoCharacter = 0xFFFF;  // U+FFFF is no character of CP932
constexpr uint16_t kNoCode = 0xFFFF;        // nor is 0xFFFF a CP932 code

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSingleByte(unsigned char b) { return b <= 0x7F || (b >= 0xA1 && b <= 0xDF); }

// Characters glibc writes as the bytes of another one (see the header).
constexpr struct {
  char16_t unicode;
  char16_t written_as;
} kAlsoWritten[] = {
    {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2016, 0x2225}, {0x2212, 0xFF0D},
    {0x301C, 0xFF5E}, {0x2014, 0x2015}, {0x00A5, 0x005C}, {0x203E, 0x007E},
};

// The two directions of code page 932 as the system converts them, with glibc's differences.
struct Cp932Tables {
  // By code: a single byte b at [b], a pair at [lead << 8 | trail]; kNoCharacter when invalid.
  std::vector<char16_t> to_unicode = std::vector<char16_t>(0x10000, kNoCharacter);
  // By BMP code point: the single byte or pair; kNoCode when CP932 cannot express it.
  std::vector<uint16_t> to_cp932 = std::vector<uint16_t>(0x10000, kNoCode);

  Cp932Tables() {
    auto decode = [this](unsigned code, const char* bytes, int length) {
      wchar_t wide[2];
      if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2) == 1 &&
          !(wide[0] >= 0xD800 && wide[0] <= 0xDFFF) && wide[0] != kNoCharacter)
        to_unicode[code] = static_cast<char16_t>(wide[0]);
    };
    for (unsigned b = 0; b <= 0xFF; ++b) {
      const char byte = static_cast<char>(b);
      if (IsSingleByte(static_cast<unsigned char>(b))) decode(b, &byte, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        decode(lead << 8 | trail, pair, 2);
      }
    }
    // The reverse direction: a character reached from one code takes it; one reached from
    // several (the NEC and IBM duplicates) takes the code the system writes for it.
    for (unsigned code = 0; code < 0x10000; ++code) {
      const char16_t u = to_unicode[code];
      if (u == kNoCharacter) continue;
      if (to_cp932[u] == kNoCode) {
        to_cp932[u] = static_cast<uint16_t>(code);
        continue;
      }
      const wchar_t wide = static_cast<wchar_t>(u);
      char bytes[2];
      BOOL used_default = FALSE;
      const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr,
                                        &used_default);
      if (n <= 0 || used_default) continue;
      const unsigned written = n == 1 ? static_cast<unsigned char>(bytes[0])
                                      : (static_cast<unsigned char>(bytes[0]) << 8 |
                                         static_cast<unsigned char>(bytes[1]));
      if (to_unicode[written] == u) to_cp932[u] = static_cast<uint16_t>(written);
    }
    for (const auto& also : kAlsoWritten) to_cp932[also.unicode] = to_cp932[also.written_as];
  }
};

const Cp932Tables& Tables() {
  static const Cp932Tables tables;
  return tables;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The well-formed UTF-8 character at in (no overlong form, no surrogate, at most U+10FFFF), with
// its length; length 0 when there is none.
struct Utf8Char {
  char32_t cp = 0;
  size_t length = 0;
};
Utf8Char NextUtf8(const unsigned char* in, size_t left) {
  const unsigned char lead = in[0];
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (length > left || in[1] < low || in[1] > high) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((in[k] & 0xC0) != 0x80) return {};
    cp = cp << 6 | (in[k] & 0x3F);
  }
  return {cp, length};
}

std::optional<std::string> FromCp932(std::string_view input, std::string_view replacement) {
  const Cp932Tables& tables = Tables();
  std::string out;
  out.reserve(input.size() * 2);
  const auto* in = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = in[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char16_t u = kNoCharacter;
    size_t length = 1;
    if (IsLeadByte(b)) {
      if (i + 1 < n) u = tables.to_unicode[b << 8 | in[i + 1]], length = 2;
    } else {
      u = tables.to_unicode[b];
    }
    if (u == kNoCharacter) {
      // One byte that starts no character: replaced, and the next byte read afresh.
      if (replacement.empty()) return std::nullopt;
      out.append(replacement);
      ++i;
      continue;
    }
    AppendUtf8(out, u);
    i += length;
  }
  return out;
}

std::optional<std::string> ToCp932(std::string_view input, std::string_view replacement) {
  const Cp932Tables& tables = Tables();
  std::string out;
  out.reserve(input.size());
  const auto* in = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  for (size_t i = 0; i < n;) {
    if (in[i] < 0x80) {
      out += static_cast<char>(in[i]);
      ++i;
      continue;
    }
    const Utf8Char c = NextUtf8(in + i, n - i);
    const uint16_t code = c.length != 0 && c.cp < 0x10000 ? tables.to_cp932[c.cp] : kNoCode;
    if (code == kNoCode) {
      if (replacement.empty()) return std::nullopt;
      out.append(replacement);
      i += BrokenUtf8Length(input.data() + i, n - i);
      continue;
    }
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += c.length;
  }
  return out;
}

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return FromCp932(cp932, {}); }

std::optional<std::string> Utf8ToCp932(std::string_view utf8) { return ToCp932(utf8, {}); }

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  return FromCp932(cp932, kReplacementUtf8).value_or(std::string());
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  return ToCp932(utf8, "?").value_or(std::string());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(Utf16(utf8));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace torvane

#endif  // _WIN32
