// A writer run in a forked child for crash and write-failure tests. The child reports every
// atomic write through a pipe (when, which file, its size and a digest of its bytes: once before
// the bytes go to the temporary file, once the temporary has replaced the file); its writes may
// fail from the n-th on, under a file-size limit or without the right to write, and it may be
// killed at a chosen point. The parent then compares the data folder with what was reported.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::test {

std::uint64_t Digest(std::string_view bytes);

// One report of the child's atomic writer.
struct WriteReport {
  bool replaced = false;  // false: the bytes are about to go to the temporary file
  double at_seconds = 0;  // since the body began
  std::filesystem::path file;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
};

struct ChildOptions {
  // The child is killed (SIGKILL) `kill_delay_us` microseconds after its `kill_after_reports`-th
  // report (0: after it started); a timer kills it, whatever the writer is doing then.
  std::optional<int> kill_after_reports;
  int kill_delay_us = 0;
  // Every atomic write from the n-th (counted from 1) fails with `fail_errno`, as on a full disk.
  std::optional<int> fail_from_write;
  int fail_errno = 0;
  // RLIMIT_FSIZE of the child in bytes (a longer file write fails with EFBIG).
  std::optional<std::uint64_t> file_size_limit;
  // The child runs without the rights to override file permissions (root gives up
  // CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER), so a folder without write
  // permission refuses it even when the tests run as root.
  bool obey_permissions = false;
};

struct ChildResult {
  std::vector<WriteReport> reports;
  std::vector<std::string> messages;  // what the body returned
  bool killed = false;                // ended by the parent's SIGKILL
  bool exited_normally = false;       // the body returned and the child exited 0
  double body_seconds = 0;            // the body's run, when it returned
};

// Runs body in a forked child; the strings it returns (the user's messages, the outcome) come
// back in `messages`.
ChildResult RunWriterChild(const std::function<std::vector<std::string>()>& body,
                           const ChildOptions& options = {});

// In the child's body: a message sent to the parent at once, so that it arrives even when the
// child is killed later. It joins `messages` in order, before the ones the body returns.
void SendFromChild(std::string_view message);

// Files of a folder (recursively), by path, with their bytes' digests.
std::map<std::filesystem::path, std::uint64_t> FolderDigests(const std::filesystem::path& folder);

// The faults of a data folder after a writer ran: every file is a day file whose lines all have
// their kind's width and end in CR LF, or a temporary of the atomic writer ("<day file>.tmp…")
// that the day list does not list; every day file is the one it was before the run (`before`),
// the last version the child reported as replaced, or, when the child ended between the two
// reports of its last write, that write's version. Empty when there is none.
std::vector<std::string> DataFolderFaults(
    const std::filesystem::path& data_dir,
    const std::map<std::filesystem::path, std::uint64_t>& before, const ChildResult& run);

// The stray temporaries of the atomic writer in a folder.
std::vector<std::filesystem::path> Temporaries(const std::filesystem::path& folder);

}  // namespace torvane::test
