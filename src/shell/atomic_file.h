// Whole-file reads and atomic whole-file writes.
//
// Every file the program writes goes through WriteFileAtomic: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target. A crash
// or a full disk therefore leaves either the old file or the new one, never a torn mix. On Linux
// the temporary is fsync'ed, rename()d over the target, and then the folder is fsync'ed so that
// the rename itself reaches the disk; on Windows it is flushed with FlushFileBuffers and moved with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), which reaches the disk in one
// step, and files are opened through the wide-character API (the day files have Japanese names).
//
// What a crash can lose: a process killed at any point loses nothing that a write reported as
// done. After a power cut, a write that returned outside an AtomicWriteBatch is on the disk; a
// write inside a batch is on the disk once the batch has ended (its folder synced); a write cut
// off before that leaves the old file or the new one whole, never a mix. A folder whose file
// system cannot be synced (EINVAL and the like) does not fail a write; there the rename lasts as
// far as that file system keeps it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Writes bytes to path atomically. On failure returns false, leaves the old file untouched and,
// when error is given, describes the failure there (UTF-8).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// The atomic writes of one piece of work that writes many files in a row (a flush of the day
// files, a set of export files): while a batch lives on a thread, the writes of that thread leave
// the sync of their folder to it, and it syncs each folder they renamed into once when it ends,
// in the order the folders were first written. A batch made while another lives on the thread
// adds to the outer one. Write what relies on the batch's files being on the disk (a setting that
// says they are complete) after the batch has ended. Without folder syncs (Windows) it does
// nothing.
class AtomicWriteBatch {
 public:
  AtomicWriteBatch();
  ~AtomicWriteBatch();
  AtomicWriteBatch(const AtomicWriteBatch&) = delete;
  AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;

  // WriteFileAtomic's part: a rename into folder, to be synced when the batch ends.
  void AddFolder(const std::filesystem::path& folder);

 private:
  bool outermost_;
  std::vector<std::filesystem::path> folders_;
};

// Removes from folder the temporary files of writes that a killed process left behind: files
// named "<name>.tmp<pid>-<number>" whose process no longer runs (a running program's temporaries
// are left alone). Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Splits text into lines at CR LF, LF or a lone CR (as a text-file reader does); a final line
// end does not start another line. The views are valid while the text lives.
std::vector<std::string_view> SplitLineViews(std::string_view text);
// The same lines as strings of their own.
std::vector<std::string> SplitLines(std::string_view text);

// Lines joined with CR LF after every line, the last one included.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// ReadFileBytes + SplitLines; nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& path);

// JoinLinesCrLf + WriteFileAtomic.
bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                std::string* error = nullptr);

// A watcher of every WriteFileAtomic of the process, for tests that kill a writer or fill its
// disk. Unset (the default), a write pays one test of a pointer.
enum class AtomicWriteStep {
  // The temporary file was created and is about to receive the bytes. A nonzero result fails the
  // write as if writing had failed with that errno (the temporary is removed).
  Writing,
  // The temporary was renamed over the target: the bytes are now the file. The result is unused.
  Replaced,
};
using AtomicWriteWatcher = int (*)(AtomicWriteStep step, const std::filesystem::path& target,
                                   std::string_view bytes);
// Sets the watcher (nullptr: none) and returns the previous one.
AtomicWriteWatcher SetAtomicWriteWatcher(AtomicWriteWatcher watcher);

// A watcher of every folder sync after a rename (none on Windows), for tests that count them. It
// is called before each sync: a nonzero result makes the sync fail with that errno (the folder is
// not synced), zero lets it go ahead.
using FolderSyncWatcher = int (*)(const std::filesystem::path& folder);
// Sets the watcher (nullptr: none) and returns the previous one.
FolderSyncWatcher SetFolderSyncWatcher(FolderSyncWatcher watcher);

}  // namespace torvane
