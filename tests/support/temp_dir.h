// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace torvane::test {

class TempDir {
 public:
  TempDir();
  // A folder under base instead of the system's temporary folder.
  explicit TempDir(const std::filesystem::path& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A memory-backed folder for temporary folders (/dev/shm) when there is a writable one, else the
// system's temporary folder: for tests that rewrite the same files hundreds of times.
std::filesystem::path FastTempBase();

// The repository's test data folder (tests/data).
std::filesystem::path TestDataDir();

// Copies a folder tree (files made writable).
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace torvane::test
