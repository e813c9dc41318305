/*
 * Forks a child that runs a test body with ReportWrite installed as the atomic-file watcher. Each
 * write step becomes a line on a pipe: "W|R <microseconds> <size> <digest> <path>", then "T
 * <microseconds>" when the body ends, and "M <size>\n<bytes>" for each message. Options can inject
 * faults: failing writes from the nth onward with a chosen errno, a file size limit, dropping
 * root's permission override, and SIGKILL after a given report and delay. The parent reads and
 * parses the pipe into a ChildResult and waits for the child. DataFolderFaults then checks the
 * data folder against those reports: every file is a well-formed day file, holds its last replaced
 * version or the one in progress, nothing settled is lost, and the day list matches the race-card
 * files.
 */
#include "support/writer_child.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <set>

#include "analysis/day_list.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "racing/records.h"
#include "shell/atomic_file.h"

namespace torvane::test {

namespace fs = std::filesystem;

// std::hash is not stable across builds, but parent and child run the same forked program, so
// their digests of the same bytes agree.
std::uint64_t Digest(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

namespace {

// State of the child's watcher.
int g_report_fd = -1;
// Counts only Writing steps, not replacements.
int g_writes = 0;
// 0 never fails a write.
int g_fail_from = 0;
int g_fail_errno = 0;
// Counts the report lines sent, of both kinds.
int g_reports = 0;
int g_kill_after = -1;  // the report after which the child is killed; -1: never
int g_kill_delay_us = 0;
std::chrono::steady_clock::time_point g_start;  // the body's start

// SIGKILL cannot be caught, so the child dies wherever the writer is, without running exit
// handlers.
void KillSelf(int) { ::kill(::getpid(), SIGKILL); }

// SIGKILL now, or after the delay by a timer that does not wait for the writer.
void ArmKill() {
  // With no delay the child dies here, and the lines below never run.
  if (g_kill_delay_us <= 0) KillSelf(0);
  ::signal(SIGALRM, &KillSelf);
  // A one-shot timer, since it_interval stays zero. For example, 1500000 µs gives 1 s and 500000
  // µs.
  itimerval timer{};
  timer.it_value.tv_sec = g_kill_delay_us / 1000000;
  timer.it_value.tv_usec = g_kill_delay_us % 1000000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// Keeps writing after partial writes and retries on EINTR. Any other error drops the rest without
// a report.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Once g_writes reaches g_fail_from, every later Writing step returns g_fail_errno and sends no
// line. With g_fail_from 3, writes 1 and 2 are reported and all later ones fail. The report line
// is on the pipe before any kill is armed, so the parent always sees the step that triggered the
// kill.
int ReportWrite(AtomicWriteStep step, const fs::path& target, std::string_view bytes) {
  if (step == AtomicWriteStep::Writing) {
    ++g_writes;
    if (g_fail_from > 0 && g_writes >= g_fail_from) return g_fail_errno;
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - g_start);
  const std::string line = std::string(step == AtomicWriteStep::Writing ? "W " : "R ") +
                           std::to_string(us.count()) + " " + std::to_string(bytes.size()) +
                           " " + std::to_string(Digest(bytes)) + " " + target.string() + "\n";
  WriteAll(g_report_fd, line);
  // With -1 this never matches, because g_reports counts up from 1.
  if (++g_reports == g_kill_after) ArmKill();
  return 0;
}

// Root gives up the capability that lets it write where the permissions say no.
bool DropPermissionOverride() {
  // Version 3 capabilities use two 32-bit sets, so cap / 32 picks the set and cap % 32 the bit.
  // Clearing the permitted and inheritable bits as well keeps the child from regaining these
  // capabilities.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // These three capabilities let root bypass file permission checks, which is why obey_permissions
  // needs them gone.
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    const unsigned mask = ~(1u << (cap % 32));
    data[cap / 32].effective &= mask;
    data[cap / 32].permitted &= mask;
    data[cap / 32].inheritable &= mask;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

[[noreturn]] void RunChild(int fd, const std::function<std::vector<std::string>()>& body,
                           const ChildOptions& options) {
  g_report_fd = fd;
  g_fail_from = options.fail_from_write.value_or(0);
  g_fail_errno = options.fail_errno;
  if (options.file_size_limit) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    // Exit codes 3 and 4 mark setup failures; the parent sees them as neither killed nor exited
    // normally.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
  }
  if (options.obey_permissions && !DropPermissionOverride()) ::_exit(4);
  SetAtomicWriteWatcher(&ReportWrite);
  g_kill_after = options.kill_after_reports.value_or(-1);
  g_kill_delay_us = options.kill_delay_us;
  g_start = std::chrono::steady_clock::now();
  // 0 means the kill is armed before the body starts.
  if (g_kill_after == 0) ArmKill();
  std::vector<std::string> messages;
  try {
    // Only std::exception is turned into a message; anything else thrown escapes.
    messages = body();
  } catch (const std::exception& e) {
    messages = {std::string("exception: ") + e.what()};
  }
  // The watcher is removed before the T line, so nothing the child writes afterwards is reported.
  SetAtomicWriteWatcher(nullptr);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - g_start);
  WriteAll(fd, "T " + std::to_string(us.count()) + "\n");
  // The length prefix lets a message hold newlines.
  for (const std::string& m : messages) WriteAll(fd, "M " + std::to_string(m.size()) + "\n" + m);
  ::_exit(0);
}

// Moves the complete entries at the front of buffer into result.
void ParseEntries(std::string& buffer, ChildResult& result) {
  // Parses only complete entries and leaves a partial one in the buffer for the next read. For
  // example, "M 5\nab" needs 4 + 5 = 9 bytes but has 6, so parsing stops and the bytes stay.
  size_t at = 0;
  for (;;) {
    const size_t eol = buffer.find('\n', at);
    if (eol == std::string::npos) break;
    const std::string_view line(buffer.data() + at, eol - at);
    if (line.substr(0, 2) == "M ") {
      const size_t size = std::stoul(std::string(line.substr(2)));
      if (buffer.size() < eol + 1 + size) break;
      result.messages.push_back(buffer.substr(eol + 1, size));
      at = eol + 1 + size;
      continue;
    }
    if (line.substr(0, 2) == "T ") {
      // The child sends microseconds; ChildResult holds seconds.
      result.body_seconds = std::stod(std::string(line.substr(2))) / 1e6;
      at = eol + 1;
      continue;
    }
    // "W|R <microseconds> <size> <digest> <path>"
    WriteReport report;
    report.replaced = line[0] == 'R';
    // The path is everything after the third space, so it may contain spaces.
    const size_t s1 = line.find(' ', 2);
    const size_t s2 = line.find(' ', s1 + 1);
    const size_t s3 = line.find(' ', s2 + 1);
    report.at_seconds = std::stod(std::string(line.substr(2, s1 - 2))) / 1e6;
    report.size = std::stoull(std::string(line.substr(s1 + 1, s2 - s1 - 1)));
    report.digest = std::stoull(std::string(line.substr(s2 + 1, s3 - s2 - 1)));
    report.file = fs::path(std::string(line.substr(s3 + 1)));
    result.reports.push_back(std::move(report));
    at = eol + 1;
  }
  buffer.erase(0, at);
}

}  // namespace

// A message sent during the body arrives before the T line and before the messages the body
// returns.
void SendFromChild(std::string_view message) {
  WriteAll(g_report_fd, "M " + std::to_string(message.size()) + "\n" + std::string(message));
}

ChildResult RunWriterChild(const std::function<std::vector<std::string>()>& body,
                           const ChildOptions& options) {
  ChildResult result;
  int fds[2];
  // A failed pipe returns a default result, which is neither killed nor exited normally.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  // RunChild never returns, so the child never runs the parent code below.
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(fds[1], body, options);
  }
  ::close(fds[1]);

  std::string buffer;
  char chunk[65536];
  // The parent closed its copy of the write end, so read reaches end of file once the child has
  // exited.
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // End of file and any error other than EINTR both end the reading.
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    ParseEntries(buffer, result);
  }
  ::close(fds[0]);
  int status = 0;
  // Retries waitpid on EINTR until the child's status is collected.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // killed covers SIGKILL only, and exited_normally requires exit code 0.
  result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  result.exited_normally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Digests every regular file under folder, recursively. A file that cannot be read gets the digest
// of empty bytes.
std::map<fs::path, std::uint64_t> FolderDigests(const fs::path& folder) {
  std::map<fs::path, std::uint64_t> digests;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    digests[it->path()] = Digest(ReadFileBytes(it->path()).value_or(std::string()));
  }
  return digests;
}

namespace {

// The stored width of a day file's lines by its name; 0 when the name is not a day file's.
int DayFileWidth(const std::string& name) {
  // The name must be longer than the extension, so an extension on its own is not a day file.
  auto ends = [&](std::string_view ext) {
    return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
  };
  if (ends(kExtRA)) return kWidthRA;
  if (ends(kExtSE)) return kWidthSE;
  if (ends(kExtHR)) return kWidthHR;
  for (int k = 1; k <= 5; ++k)
    if (ends(kExtOdds[k])) return kWidthO[k];
  return 0;
}

// "<day file>.tmp<digits>-<digits>".
bool IsTemporaryName(const std::string& name) {
  // Splits at the last ".tmp". The part before must be a day file's name, and the rest must be
  // digits, a dash, then digits. For example, "<day file>.tmp12-3-4" fails because "3-4" is not
  // all digits.
  const size_t at = name.rfind(".tmp");
  if (at == std::string::npos || DayFileWidth(name.substr(0, at)) == 0) return false;
  const std::string tail = name.substr(at + 4);
  const size_t dash = tail.find('-');
  auto digits = [](std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string::npos && digits(std::string_view(tail).substr(0, dash)) &&
         digits(std::string_view(tail).substr(dash + 1));
}

// Faults of a day file's bytes: a line of another width, a line end other than CR LF.
std::optional<std::string> LineFault(std::string_view bytes, int width) {
  size_t at = 0;
  int line = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) return "line " + std::to_string(line) + " has no CR LF";
    const std::string_view text = bytes.substr(at, end - at);
    if (text.size() != static_cast<size_t>(width))
      return "line " + std::to_string(line) + " is " + std::to_string(text.size()) +
             " bytes wide, not " + std::to_string(width);
    // Catches a lone CR or LF inside a line that still has the right width.
    if (text.find_first_of("\r\n") != std::string_view::npos)
      return "line " + std::to_string(line) + " holds a line break";
    at = end + 2;
    ++line;
  }
  return std::nullopt;
}

}  // namespace

// Looks only at the folder's own entries, not at subfolders.
std::vector<fs::path> Temporaries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (IsTemporaryName(it->path().filename().string())) found.push_back(it->path());
  return found;
}

std::vector<std::string> DataFolderFaults(const fs::path& data_dir,
                                          const std::map<fs::path, std::uint64_t>& before,
                                          const ChildResult& run) {
  std::vector<std::string> faults;
  // What each file may hold: its last replaced version (or what it was before), and the version
  // of a write the child did not live to report as done.
  // Only the data folder's files count (the settings file and the error log live elsewhere).
  auto in_data = [&](const fs::path& file) { return file.parent_path() == data_dir; };
  // Later replaced reports override earlier ones, so each file settles on its last replaced
  // version or else keeps its digest from before.
  std::map<fs::path, std::uint64_t> settled = before;
  for (const WriteReport& r : run.reports)
    if (r.replaced && in_data(r.file)) settled[r.file] = r.digest;
  std::optional<WriteReport> pending;
  // Only the last report can be pending, and only when it is a Writing step: the write in progress
  // when the child stopped.
  if (!run.reports.empty() && !run.reports.back().replaced && in_data(run.reports.back().file))
    pending = run.reports.back();

  const std::map<fs::path, std::uint64_t> now = FolderDigests(data_dir);
  std::set<std::string> ra_days;
  for (const auto& [path, digest] : now) {
    const std::string name = path.filename().string();
    // Temporaries left behind are not faults here; Temporaries lists them.
    if (IsTemporaryName(name)) continue;
    const int width = DayFileWidth(name);
    if (width == 0) {
      faults.push_back("not a day file: " + name);
      continue;
    }
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
      faults.push_back("cannot read " + name);
      continue;
    }
    if (std::optional<std::string> fault = LineFault(*bytes, width))
      faults.push_back(name + ": " + *fault);
    const auto it = settled.find(path);
    // A file must match its settled digest or the pending write's digest. A new file that was
    // never reported replaced matches only as pending.
    const bool is_settled = it != settled.end() && it->second == digest;
    const bool is_pending = pending && pending->file == path && pending->digest == digest;
    if (!is_settled && !is_pending)
      faults.push_back(name + ": neither the last version written nor the one being written");
    // The race-card file's name is converted to CP932, and its first kDayEntryBytes bytes are
    // taken as the day entry. Names that cannot be converted add no day.
    if (name.size() > kExtRA.size() && name.ends_with(kExtRA)) {
      if (std::optional<std::string> cp932 = Utf8ToCp932(name))
        ra_days.insert(cp932->substr(0, kDayEntryBytes));
    }
  }
  // Any file that was present before or reported replaced, and is gone now, is lost.
  for (const auto& [path, digest] : settled)
    if (!now.contains(path)) faults.push_back("lost: " + path.filename().string());
  // The expected list is the race-card days in descending byte order, with one entry per day.
  std::vector<std::string> expected_days(ra_days.rbegin(), ra_days.rend());
  if (ListDays(data_dir) != expected_days)
    faults.push_back("the day list is not the days of the race-card files");
  return faults;
}

}  // namespace torvane::test
