// Whole-file reads and atomic whole-file writes.
//
// Every file the program writes goes through WriteFileAtomic: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target. A crash
// or a full disk therefore leaves either the old file or the new one, never a torn mix. On Linux
// the temporary is fsync'ed and rename()d over the target; on Windows it is flushed with
// FlushFileBuffers and moved with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// and files are opened through the wide-character API (the day files have Japanese names).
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

}  // namespace torvane
