/*
 * Holds the helpers every fuzz target uses. Fail prints the broken check and aborts, and
 * FUZZ_CHECK calls it. ScratchFolder owns one folder per process, and Clear empties it between
 * inputs. SplitChunks cuts one input into numbered files at each kChunkMark, and JoinChunks builds
 * such inputs. IsValidUtf8 checks a text strictly.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace torvane::fuzz {

void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

ScratchFolder::ScratchFolder(std::string_view target_name) {
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  // The process id keeps parallel fuzz processes out of each other's folders.
  path_ = base / ("torvane-" + std::string(target_name) + "-" + std::to_string(::getpid()));
  // Removes anything left behind by an earlier process that had the same id.
  std::filesystem::remove_all(path_, ec);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::Clear() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

std::vector<Chunk> SplitChunks(const uint8_t* data, size_t size, size_t file_count) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<Chunk> chunks;
  size_t file = 0;
  size_t pos = 0;
  while (true) {
    size_t mark = in.find(kChunkMark, pos);
    size_t end = mark == std::string_view::npos ? in.size() : mark;
    // Drops only an empty stretch before the first mark. Empty chunks after a mark are kept, so a
    // marked file can be given as empty.
    if (end > pos || !chunks.empty() || file != 0) chunks.push_back({file, in.substr(pos, end - pos)});
    // A mark at the very end has no file byte, so the split stops and that mark belongs to no
    // chunk.
    if (mark == std::string_view::npos || mark + kChunkMark.size() >= in.size()) break;
    // For example, with 20 files a byte of 22 names file 2.
    file = static_cast<unsigned char>(in[mark + kChunkMark.size()]) % file_count;
    pos = mark + kChunkMark.size() + 1;
  }
  return chunks;
}

std::string JoinChunks(const std::vector<std::pair<size_t, std::string>>& chunks) {
  std::string out;
  for (const auto& [file, bytes] : chunks) {
    out += kChunkMark;
    out += static_cast<char>(file);
    out += bytes;
  }
  return out;
}

void WriteScratchFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + n. For example, a lone C3 at the end gives 0 + 1 >=
    // 1, so it is rejected.
    if (i + n >= text.size()) return false;  // the sequence runs past the end
    for (size_t k = 1; k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Lead bytes C0 and C1 are already refused, which rules out overlong two-byte forms. For
    // example, E0 80 80 decodes to 0, which is below 0x800, so it is rejected.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace torvane::fuzz
