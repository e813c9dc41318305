/*
 * Writes files by putting the bytes in a temporary beside the target, flushing it and renaming it
 * over the target, and reads whole files back. It also splits text into lines and joins them with
 * CR LF. On POSIX, each rename is followed by a sync of the target's folder. While an
 * AtomicWriteBatch is alive on the thread, that sync is deferred to the batch's destructor through
 * the thread-local t_batch. Two process-wide function pointers let tests hook each write step and
 * each folder sync. RemoveStaleTemporaries recognises the temporary names that WriteFileAtomic
 * builds and deletes those whose process has gone.
 */
#include "shell/atomic_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

#include "racing/cp932.h"

namespace torvane {

#ifndef _WIN32
// POSIX read: the file is opened without following any size limit and read in 64 KiB chunks until
// read() returns 0.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  struct stat st {};
  // A regular file's size only sizes the reservation; a folder is refused with nullopt, and a
  // failed fstat or another file type is still read, just without reserving.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.reserve(static_cast<size_t>(st.st_size));
  } else if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried, not treated as a failure.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}
#endif

namespace {

// Process-wide hooks, nullptr when unset; both are swapped with std::exchange by the setters
// below.
AtomicWriteWatcher g_watcher = nullptr;
FolderSyncWatcher g_folder_sync_watcher = nullptr;
// The outermost batch of the thread, if one lives.
thread_local AtomicWriteBatch* t_batch = nullptr;

#ifndef _WIN32
// The folder a file is renamed into.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  // A bare file name such as "a.txt" has an empty parent, so the current folder "." is synced
  // instead.
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Syncs the folder's entries, so that the renames into it reach the disk. Best effort: the files
// are written whatever happens here (a file system that cannot sync folders answers EINVAL).
void SyncFolder(const std::filesystem::path& folder) {
  // A nonzero answer from the test hook skips the sync entirely, as if it had failed with that
  // errno.
  if (g_folder_sync_watcher && g_folder_sync_watcher(folder) != 0) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Only EINTR retries the fsync; any other error, EINVAL included, is dropped because the sync is
  // best effort.
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}
#endif

// Builds "<what> <path>: <strerror text>" and returns false, so callers can write return Fail(...)
// in one step.
bool Fail(std::string* error, const std::filesystem::path& path, const char* what, int err) {
  if (error) *error = std::string(what) + " " + Utf8Path(path) + ": " + std::strerror(err);
  return false;
}

}  // namespace

#ifdef _WIN32
namespace {

// A Windows error (GetLastError) in the message of a failed write.
bool FailWindows(std::string* error, const std::filesystem::path& path, const char* what,
                 DWORD err) {
  if (error) {
    *error = std::string(what) + " " + Utf8Path(path) + ": " +
             std::system_category().message(static_cast<int>(err));
  }
  return false;
}

// True unless the process is known to have ended (or never ran).
bool ProcessRuns(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // ERROR_INVALID_PARAMETER means no process has that pid; any other failure, such as access
  // denied, is counted as running so that its files are kept.
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // If the exit code cannot be read, ended stays false and the process is counted as running.
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return !ended;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;  // a folder cannot be opened this way
  std::string out;
  LARGE_INTEGER size{};
  // The size only sets the reservation; reading still runs until ReadFile reports 0 bytes, so a
  // file that grows meanwhile is read whole.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0) out.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buffer, n);
  }
  CloseHandle(file);
  return out;
}
#endif

// The pid of a temporary's name "<name>.tmp<pid>-<number>", or 0 when the name is not one.
static pid_t TemporaryOwner(const std::string& name) {
  // Example: "day.txt.tmp1234-56789" gives tmp at the ".tmp", dash after "1234", and returns 1234;
  // a name that starts with ".tmp" (tmp == 0) has no target name and returns 0.
  const size_t tmp = name.rfind(".tmp");
  if (tmp == std::string::npos || tmp == 0) return 0;
  const size_t dash = name.find('-', tmp + 4);
  if (dash == std::string::npos || dash == tmp + 4 || dash + 1 == name.size()) return 0;
  auto digits = [&name](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (name[i] < '0' || name[i] > '9') return false;
    // At most 9 digits, so the pid part always fits in the long that stol returns.
    return to - from <= 9;
  };
  if (!digits(tmp + 4, dash) || !digits(dash + 1, name.size())) return 0;
  return static_cast<pid_t>(std::stol(name.substr(tmp + 4, dash - tmp - 4)));
}

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const pid_t owner = TemporaryOwner(Utf8Path(it->path().filename()));
    // Names that are not temporaries are skipped before the type check, and anything but a regular
    // file is left alone.
    if (owner <= 0 || !it->is_regular_file(ec)) continue;
#ifdef _WIN32
    if (ProcessRuns(static_cast<DWORD>(owner))) continue;
#else
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to know
#endif
    std::error_code remove_error;
    // A failed removal is ignored and not counted.
    if (std::filesystem::remove(it->path(), remove_error)) ++removed;
  }
  return removed;
}

AtomicWriteWatcher SetAtomicWriteWatcher(AtomicWriteWatcher watcher) {
  // Returning the previous hook lets a test restore it when it ends.
  return std::exchange(g_watcher, watcher);
}

FolderSyncWatcher SetFolderSyncWatcher(FolderSyncWatcher watcher) {
  return std::exchange(g_folder_sync_watcher, watcher);
}

// Only the first batch on a thread registers itself; an inner batch leaves t_batch pointing at the
// outer one, so every write goes to the outer batch's list.
AtomicWriteBatch::AtomicWriteBatch() : outermost_(t_batch == nullptr) {
  if (outermost_) t_batch = this;
}

AtomicWriteBatch::~AtomicWriteBatch() {
  // An inner batch owns no folders, so its end syncs nothing.
  if (!outermost_) return;
  // Cleared before the syncs, so writes made after this point sync their own folder again.
  t_batch = nullptr;
#ifndef _WIN32
  for (const std::filesystem::path& folder : folders_) SyncFolder(folder);
#endif
}

void AtomicWriteBatch::AddFolder(const std::filesystem::path& folder) {
  // Linear search keeps each folder once, in the order of its first rename; the lists are short,
  // one entry per folder written.
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
    folders_.push_back(folder);
}

#ifdef _WIN32
// The temporary is written and flushed (FlushFileBuffers), then moved over the target in one step
// that also reaches the disk (MoveFileExW with MOVEFILE_WRITE_THROUGH).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  // One generator per thread, seeded once; together with the pid it makes the temporary's name
  // unlikely to clash with another writer's.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(rng() % 1000000007ULL);
  // CREATE_NEW fails if the name already exists instead of reusing another writer's temporary;
  // share mode 0 keeps others out while it is written.
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailWindows(error, path, "cannot create", GetLastError());
  // Used on every failure while the handle is still open: closes it, then deletes the temporary,
  // so the target is never touched.
  auto discard = [&temp, file] {
    CloseHandle(file);
    DeleteFileW(temp.c_str());
  };
  if (g_watcher) {
    // The hook's result is an errno, so it is reported with strerror through Fail rather than as a
    // Windows error.
    if (int err = g_watcher(AtomicWriteStep::Writing, path, bytes); err != 0) {
      discard();
      return Fail(error, path, "cannot write", err);
    }
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // Each WriteFile call takes at most 1 GiB (1 << 30 bytes), because its count is a DWORD;
    // larger buffers go out in several calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr)) {
      const DWORD err = GetLastError();
      discard();
      return FailWindows(error, path, "cannot write", err);
    }
    done += n;
  }
  if (!FlushFileBuffers(file)) {
    const DWORD err = GetLastError();
    discard();
    return FailWindows(error, path, "cannot flush", err);
  }
  // Once CloseHandle has been called the handle is gone, so only the file is deleted here.
  if (!CloseHandle(file)) {
    const DWORD err = GetLastError();
    DeleteFileW(temp.c_str());
    return FailWindows(error, path, "cannot close", err);
  }
  if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    DeleteFileW(temp.c_str());
    return FailWindows(error, path, "cannot replace", err);
  }
  // The hook's result is ignored here: the target already holds the new bytes.
  if (g_watcher) g_watcher(AtomicWriteStep::Replaced, path, bytes);
  return true;
}
#else
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  std::filesystem::path temp = path;
  // The name "<target>.tmp<pid>-<number>" is the form TemporaryOwner parses; the number is below
  // 1000000007.
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000007ULL);
  // O_EXCL makes an existing name fail with EEXIST rather than write into someone else's
  // temporary; the mode 0644 is further reduced by the umask.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, path, "cannot create", errno);
  if (g_watcher) {
    if (int err = g_watcher(AtomicWriteStep::Writing, path, bytes); err != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(error, path, "cannot write", err);
    }
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // write() may take fewer bytes than asked, so the loop continues from done until all are
    // written.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(error, path, "cannot write", err);
    }
    done += static_cast<size_t>(n);
  }
  // EINVAL means the file system cannot sync this file; the write goes on and relies on whatever
  // that file system keeps.
  if (::fsync(fd) != 0 && errno != EINVAL) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(error, path, "cannot flush", err);
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return Fail(error, path, "cannot close", err);
  }
  // The temporary sits in the target's own folder, so rename() stays on one file system and
  // replaces the target in one step.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return Fail(error, path, "cannot replace", err);
  }
  // The rename lasts a power cut once its folder is synced: now, or when the batch ends.
  if (t_batch) t_batch->AddFolder(FolderOf(path));
  else SyncFolder(FolderOf(path));
  // Called after the folder sync, or after the folder has been queued in a batch.
  if (g_watcher) g_watcher(AtomicWriteStep::Replaced, path, bytes);
  return true;
}
#endif

// Example: "a\r\nb\n" (n = 5) starts with cr = 1 and lf = 2; the first line "a" ends at 1, and CR
// followed by LF moves pos to 3; then cr is searched again (none, so 5) and lf again (4), giving
// "b" and pos = 5, so the result is {"a","b"}. An empty text gives no lines.
std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  const size_t n = text.size();
  // Lines are long (day records up to 12291 bytes), so line ends are found with memchr rather than
  // byte by byte. The next CR and the next LF are each searched again only once the line start
  // has passed them (n: there is none), so text with only one of the two splits in linear time.
  auto find = [&](size_t from, char c) {
    // from never exceeds n, so the length passed is never negative; at from == n nothing is
    // searched and n is returned.
    const void* hit = std::memchr(text.data() + from, c, n - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : n;
  };
  size_t pos = 0;
  size_t cr = find(0, '\r');
  size_t lf = find(0, '\n');
  while (pos < n) {
    if (cr < pos) cr = find(pos, '\r');
    if (lf < pos) lf = find(pos, '\n');
    const size_t stop = std::min(cr, lf);
    lines.push_back(text.substr(pos, stop - pos));
    if (stop == n) break;
    pos = (stop == cr && lf == stop + 1) ? stop + 2 : stop + 1;  // CR LF is one line end
  }
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  const std::vector<std::string_view> views = SplitLineViews(text);
  // Each view is copied into a string of its own, so the result outlives the text.
  return std::vector<std::string>(views.begin(), views.end());
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  size_t total = 0;
  // Two bytes per line for the CR LF, so the reservation is exact; an empty list gives an empty
  // string.
  for (const auto& l : lines) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& path) {
  auto bytes = ReadFileBytes(path);
  // A read failure is passed on as nullopt; an empty file gives an empty list.
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                std::string* error) {
  return WriteFileAtomic(path, JoinLinesCrLf(lines), error);
}

}  // namespace torvane
