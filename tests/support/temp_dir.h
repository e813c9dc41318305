// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace torvane::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The repository's test data folder (tests/data).
std::filesystem::path TestDataDir();

// Copies a folder tree (files made writable).
void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace torvane::test
