// Atomic writes and the folder syncs that make their renames last: a write outside a batch syncs
// its folder at once, a batch syncs each folder it wrote into once when it ends, and a folder that
// cannot be synced does not fail the write.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shell/atomic_file.h"
#include "support/temp_dir.h"

namespace torvane {
namespace {

namespace fs = std::filesystem;

// The folders synced while it lives, in order; each sync answers `sync_error`.
struct SyncRecorder {
  static inline std::vector<fs::path> synced;
  static inline int sync_error = 0;
  FolderSyncWatcher previous;
  explicit SyncRecorder(int error = 0) {
    synced.clear();
    sync_error = error;
    previous = SetFolderSyncWatcher([](const fs::path& folder) {
      synced.push_back(folder);
      return sync_error;
    });
  }
  ~SyncRecorder() { SetFolderSyncWatcher(previous); }
};

TEST(AtomicFile, EveryRenameIsFollowedBySyncingItsFolderOnceWhereABatchEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the move itself writes through (MOVEFILE_WRITE_THROUGH)";
#endif
  test::TempDir dir;
  const fs::path a = dir.path() / "a";
  const fs::path b = dir.path() / "b";
  fs::create_directories(a);
  fs::create_directories(b);

  {
    // Outside a batch: each write syncs its folder before it returns, also when the file system
    // refuses to sync folders (the bytes are the file all the same).
    for (int error : {0, EINVAL, EIO}) {
      SCOPED_TRACE(error);
      SyncRecorder recorder(error);
      ASSERT_TRUE(WriteFileAtomic(a / "one", "1"));
      EXPECT_EQ(recorder.synced, std::vector<fs::path>{a});
      ASSERT_TRUE(WriteFileAtomic(a / "one", "2"));
      EXPECT_EQ(recorder.synced, (std::vector<fs::path>{a, a}));
      EXPECT_EQ(ReadFileBytes(a / "one"), "2");
    }
  }
  {
    // A batch: no sync until it ends, then each folder once, in the order first written; a
    // batch within it adds to it. A write that failed renamed nothing.
    SyncRecorder recorder;
    {
      AtomicWriteBatch batch;
      ASSERT_TRUE(WriteFileAtomic(b / "x", "x"));
      ASSERT_TRUE(WriteFileAtomic(a / "y", "y"));
      {
        AtomicWriteBatch inner;
        ASSERT_TRUE(WriteFileAtomic(b / "z", "z"));
      }
      ASSERT_TRUE(WriteFileAtomic(b / "x", "x2"));
      EXPECT_FALSE(WriteFileAtomic(dir.path() / "missing" / "w", "w"));
      EXPECT_TRUE(recorder.synced.empty());
      EXPECT_EQ(ReadFileBytes(b / "x"), "x2");  // renamed already, only not yet synced
    }
    EXPECT_EQ(recorder.synced, (std::vector<fs::path>{b, a}));
    // After the batch, a write syncs at once again.
    ASSERT_TRUE(WriteFileAtomic(a / "y", "y2"));
    EXPECT_EQ(recorder.synced, (std::vector<fs::path>{b, a, a}));
  }
}

}  // namespace
}  // namespace torvane
