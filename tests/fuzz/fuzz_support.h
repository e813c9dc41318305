// Shared pieces of the fuzz targets: a per-process scratch folder, the framing that splits one
// fuzz input into several files or records, and the invariant check that stops a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::fuzz {

// Stops the run (a crash libFuzzer keeps) when an invariant the code promises does not hold.
[[noreturn]] void Fail(const char* what, std::string_view detail = {});
#define FUZZ_CHECK(condition, detail) \
  do {                                \
    if (!(condition)) ::torvane::fuzz::Fail(#condition, (detail)); \
  } while (false)

// One folder per process under /dev/shm (TMPDIR when /dev/shm is missing), made on first use and
// removed when the process ends normally. Clear() empties it between inputs.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view target_name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Clear() const;

 private:
  std::filesystem::path path_;
};

// The file framing: an input is a list of chunks, each starting with the three bytes
// kChunkMark and one byte naming the file (taken modulo the number of files the target knows);
// bytes before the first mark belong to file 0. A mark can never occur inside CP932 text, and a
// mutation inside one chunk leaves the others as they were.
inline constexpr std::string_view kChunkMark = "\xFF\xFF\xFF";

struct Chunk {
  size_t file;
  std::string_view bytes;
};
std::vector<Chunk> SplitChunks(const uint8_t* data, size_t size, size_t file_count);
// The opposite of SplitChunks (for the corpus generator).
std::string JoinChunks(const std::vector<std::pair<size_t, std::string>>& chunks);

// Writes bytes to a file, creating it (plain write: the folder is scratch space).
void WriteScratchFile(const std::filesystem::path& path, std::string_view bytes);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace torvane::fuzz
