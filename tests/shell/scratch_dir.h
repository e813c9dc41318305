// A temporary folder per test (support/temp_dir.h) with helpers to put and get whole files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane::test {

class ScratchDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return path() / name; }

  // Writes bytes to a file of the folder and returns its path.
  std::filesystem::path Put(std::string_view name, std::string_view bytes) const {
    std::filesystem::path p = path() / name;
    std::string error;
    EXPECT_TRUE(WriteFileAtomic(p, bytes, &error)) << error;
    return p;
  }

  // The file's bytes, or "<missing>".
  std::string Get(std::string_view name) const {
    auto bytes = ReadFileBytes(path() / name);
    return bytes ? *bytes : std::string("<missing>");
  }

 private:
  test::TempDir dir_;
};

}  // namespace torvane::test
