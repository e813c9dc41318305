#include "racing/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace torvane {
namespace {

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
      size_t skip = 1;
      if (skip_utf8_char) {
        unsigned char lead = static_cast<unsigned char>(*in);
        if (lead >= 0xF0) skip = 4;
        else if (lead >= 0xE0) skip = 3;
        else if (lead >= 0xC0) skip = 2;
        if (skip > in_left) skip = in_left;
        // Never swallow a following ASCII byte as part of a broken sequence.
        for (size_t k = 1; k < skip; ++k) {
          if ((static_cast<unsigned char>(in[k]) & 0xC0) != 0x80) {
            skip = k;
            break;
          }
        }
      }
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
  return FromCp932().Run(cp932, "\xEF\xBF\xBD", false).value_or(std::string());
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
  return ToCp932().Run(utf8, "?", true).value_or(std::string());
}

}  // namespace torvane
