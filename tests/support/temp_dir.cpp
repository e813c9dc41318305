/*
 * Each TempDir creates a folder with a unique name under a base folder. Its destructor removes
 * that folder and everything in it. On Unix mkdtemp makes the name; on Windows random names are
 * tried until create_directory succeeds. The free functions give the base folder for file-heavy
 * tests, the test data folder, and a tree copy whose files end up writable.
 */
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace torvane::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

#ifdef _WIN32
// No mkdtemp: a random name, made with create_directory, which fails when the name is taken.
TempDir::TempDir(const std::filesystem::path& base) {
  // Seeded once per process from random_device mixed with the process id. The id also goes into
  // each name, so test processes running at the same time do not collide.
  static std::mt19937_64 rng{std::random_device{}() ^ GetCurrentProcessId()};
  // After 100 taken names the constructor throws, so no TempDir ever exists without its folder.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base / ("torvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(rng() % 1000000000ULL));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}
#else
TempDir::TempDir(const std::filesystem::path& base) {
  std::string pattern = (base / "torvane-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then holds the created folder's
  // path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added to the folder and to every entry first, so remove_all can also
  // delete files and folders a test made read-only. Every error goes to ec rather than being
  // thrown.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path FastTempBase() {
#ifdef _WIN32
  return std::filesystem::temp_directory_path();
#else
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  // /dev/shm is used only when it is a directory this process may write to. Otherwise the usual
  // temporary folder is used.
  if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return std::filesystem::temp_directory_path();
#endif
}

std::filesystem::path TestDataDir() { return TORVANE_TEST_DATA_DIR; }

void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  // Unlike the destructor, copying throws on error.
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  // Copies of read-only test data become owner-writable, so tests can modify or delete them.
  for (auto& e : std::filesystem::recursive_directory_iterator(to))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

}  // namespace torvane::test
