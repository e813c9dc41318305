#include "shell/settings_file.h"

#include <system_error>
#include <utility>
#include <vector>

#include "racing/bytes.h"
#include "racing/cp932.h"
#include "shell/atomic_file.h"
#include "shell/cp932_text.h"

namespace torvane {
namespace {

constexpr unsigned char kOpenBracket = 0xA2;   // "｢"
constexpr unsigned char kCloseBracket = 0xA3;  // "｣"
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One line of the file: its text is bytes [start, end); the next line starts at next.
struct LineSpan {
  size_t start;
  size_t end;
  size_t next;
};

std::vector<LineSpan> SplitLineSpans(std::string_view text) {
  std::vector<LineSpan> lines;
  size_t start = 0;
  // A UTF-8 byte-order mark (left by an editor) is not part of the first line's text.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) start = kUtf8Bom.size();
  size_t i = start;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      size_t end = i;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      lines.push_back({start, end, i});
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back({start, text.size(), text.size()});
  return lines;
}

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

ParsedLine ParseLine(std::string_view text) {
  ParsedLine out;
  std::string_view t = TrimBlanks(text);
  if (t.empty() || t[0] == ';') return out;
  if (t[0] == '[') {
    size_t close = FindAsciiChar(t, ']');
    if (close != std::string_view::npos) {
      out.kind = LineKind::kSection;
      out.name = TrimBlanks(t.substr(1, close - 1));
      return out;
    }
  }
  // "=" (0x3D) is never the second byte of a double-byte character.
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return out;
  std::string_view name = TrimBlanks(t.substr(0, eq));
  if (name.empty()) return out;
  out.kind = LineKind::kKey;
  out.name = name;
  out.value = TrimBlanks(t.substr(eq + 1));
  return out;
}

// Where a key stands in the file, or where it would go.
struct KeyLocation {
  bool section_found = false;
  size_t key_line = std::string_view::npos;  // index into the line spans
  size_t anchor_line = 0;  // last key line of the section, or its header
  ParsedLine key;
};

KeyLocation Locate(std::string_view text, const std::vector<LineSpan>& lines,
                   std::string_view section, std::string_view key) {
  KeyLocation loc;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    ParsedLine line = ParseLine(text.substr(lines[i].start, lines[i].end - lines[i].start));
    if (line.kind == LineKind::kSection) {
      if (inside) break;  // only the first section of the name counts
      if (EqualsIgnoreAsciiCase(line.name, section)) {
        inside = true;
        loc.section_found = true;
        loc.anchor_line = i;
      }
    } else if (line.kind == LineKind::kKey && inside) {
      if (EqualsIgnoreAsciiCase(line.name, key)) {
        loc.key_line = i;
        loc.key = line;
        return loc;
      }
      loc.anchor_line = i;
    }
  }
  return loc;
}

enum class LoadStatus { kLoaded, kMissing, kUnreadable };

LoadStatus LoadSettingsBytes(const std::filesystem::path& path, std::string* bytes,
                             std::string* why) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) return LoadStatus::kMissing;
  if (ec) {
    *why = "cannot examine " + Utf8Path(path) + ": " + ec.message();
    return LoadStatus::kUnreadable;
  }
  // Only a regular file is read: a folder, a device or a pipe is never a settings file.
  if (st.type() != std::filesystem::file_type::regular) {
    *why = Utf8Path(path) + " is not a regular file";
    return LoadStatus::kUnreadable;
  }
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > SettingsFile::kMaxFileBytes) {
    *why = Utf8Path(path) + " is too large for a settings file";
    return LoadStatus::kUnreadable;
  }
  std::optional<std::string> read = ReadFileBytes(path);
  if (!read) {
    *why = "cannot read " + Utf8Path(path);
    return LoadStatus::kUnreadable;
  }
  if (read->size() > SettingsFile::kMaxFileBytes) {
    *why = Utf8Path(path) + " is too large for a settings file";
    return LoadStatus::kUnreadable;
  }
  *bytes = std::move(*read);
  return LoadStatus::kLoaded;
}

// The value of a key as the Windows reader returns it, or nullopt when the file or key is
// missing.
std::optional<std::string> ReadRaw(const std::filesystem::path& path, std::string_view section,
                                   std::string_view key) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (section.empty() || key.empty()) return std::nullopt;
  std::string bytes;
  std::string why;
  if (LoadSettingsBytes(path, &bytes, &why) != LoadStatus::kLoaded) return std::nullopt;
  std::vector<LineSpan> lines = SplitLineSpans(bytes);
  KeyLocation loc = Locate(bytes, lines, section, key);
  if (loc.key_line == std::string_view::npos) return std::nullopt;
  // The Windows reader drops one pair of enclosing single or double quotes.
  std::string_view value = loc.key.value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A name whose last character is the first byte of a double-byte character alone: written
// into the file, that byte would take the "]" or "=" after it as its second byte.
bool EndsInLoneLeadByte(std::string_view name) {
  return !name.empty() && IsCp932LeadByte(static_cast<unsigned char>(name.back())) &&
         LastCharStart(name) == name.size() - 1;
}

bool Refuse(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

std::string UnquoteSettingValue(std::string_view raw) {
  if (raw == "\"\"" || raw == "\xA2\xA3") return {};
  if (raw.size() > 2) {
    if (raw.front() == '"' && raw.back() == '"') return std::string(raw.substr(1, raw.size() - 2));
    // The closing bracket must be a character of its own, not the second byte of a double-byte
    // character that happens to be 0xA3 (as in "ぅ").
    if (static_cast<unsigned char>(raw.front()) == kOpenBracket &&
        static_cast<unsigned char>(raw.back()) == kCloseBracket &&
        LastCharStart(raw) == raw.size() - 1) {
      return std::string(raw.substr(1, raw.size() - 2));
    }
  }
  return std::string(raw);
}

std::optional<int> ParseSettingInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view body = text.substr(i);
  if (body.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  if (body[0] == '$' || (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))) {
    std::string_view digits = body.substr(body[0] == '$' ? 1 : 2);
    if (digits.empty()) return std::nullopt;
    std::uint64_t bits = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      bits = bits * 16 + static_cast<std::uint64_t>(d);
      if (bits > 0xFFFFFFFFULL) return std::nullopt;
    }
    // Eight hex digits fill the 32 bits of an int: $FFFFFFFF is -1.
    magnitude = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
  }
  for (char c : body) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view default_value) const {
  std::optional<std::string> raw = ReadRaw(path_, section, key);
  if (!raw) {
    std::string wrapped;
    wrapped += static_cast<char>(kOpenBracket);
    wrapped += default_value;
    wrapped += static_cast<char>(kCloseBracket);
    return UnquoteSettingValue(wrapped);
  }
  return UnquoteSettingValue(*raw);
}

int SettingsFile::ReadInteger(std::string_view section, std::string_view key,
                              int default_value) const {
  std::optional<std::string> raw = ReadRaw(path_, section, key);
  if (!raw) return default_value;
  return ParseSettingInteger(*raw).value_or(default_value);
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key,
                            bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

bool SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value, std::string* error) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  if (section.empty() || HasLineBreak(section) ||
      FindAsciiChar(section, ']') != std::string_view::npos || EndsInLoneLeadByte(section)) {
    return Refuse(error, "invalid settings section name");
  }
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
      key[0] == ';' || key[0] == '[' || EndsInLoneLeadByte(key)) {
    return Refuse(error, "invalid settings key name");
  }
  if (HasLineBreak(value)) return Refuse(error, "a settings value cannot hold a line break");

  std::string bytes;
  std::string why;
  if (LoadSettingsBytes(path_, &bytes, &why) == LoadStatus::kUnreadable) {
    return Refuse(error, why);
  }
  std::vector<LineSpan> lines = SplitLineSpans(bytes);
  KeyLocation loc = Locate(bytes, lines, section, key);

  std::string out;
  out.reserve(bytes.size() + section.size() + key.size() + value.size() + 16);
  if (loc.key_line != std::string_view::npos) {
    const LineSpan& line = lines[loc.key_line];
    out.append(bytes, 0, line.start);
    out.append(loc.key.name);
    out += '=';
    out.append(value);
    out.append(bytes, line.end, std::string::npos);
  } else if (loc.section_found) {
    const LineSpan& anchor = lines[loc.anchor_line];
    out.append(bytes, 0, anchor.next);
    if (anchor.next == anchor.end) out += "\r\n";  // the anchor is an unterminated last line
    out.append(key);
    out += '=';
    out.append(value);
    out += "\r\n";
    out.append(bytes, anchor.next, std::string::npos);
  } else {
    out = bytes;
    if (!lines.empty()) {
      const LineSpan& last = lines.back();
      if (last.next == last.end) out += "\r\n";
      if (!IsBlank(std::string_view(bytes).substr(last.start, last.end - last.start))) {
        out += "\r\n";
      }
    }
    out += '[';
    out.append(section);
    out += "]\r\n";
    out.append(key);
    out += '=';
    out.append(value);
    out += "\r\n";
  }
  return WriteFileAtomic(path_, out, error);
}

bool SettingsFile::WriteInteger(std::string_view section, std::string_view key, int value,
                                std::string* error) {
  return WriteString(section, key, std::to_string(value), error);
}

bool SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value,
                             std::string* error) {
  return WriteString(section, key, value ? "1" : "0", error);
}

}  // namespace torvane
