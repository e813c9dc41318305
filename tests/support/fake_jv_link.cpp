/*
 * A scripted JvLink for tests. Each method first appends its name and arguments to calls, then
 * answers from public fields the test has set. Queued answers are popped one per call, and an
 * empty queue falls back to a fixed answer. Count then tallies the calls by operation name.
 */
#include "support/fake_jv_link.h"

namespace torvane::test {

// The code is the line's length plus 2 for the CR LF added, so a 10-character line gives code 12.
FakeJvLink::Read FakeJvLink::Record(std::string_view line) {
  return {static_cast<int>(line.size()) + 2, std::string(line) + "\r\n"};
}

int FakeJvLink::JVInit(std::string_view sid) {
  calls.push_back("JVInit " + std::string(sid));
  return 0;
}

int FakeJvLink::JVSetUIProperties() {
  calls.push_back("JVSetUIProperties");
  return settings_result;
}

int FakeJvLink::JVOpen(std::string_view data_spec, std::string_view from_time, int option,
                       int& read_count_out, int& download_count_out,
                       std::string& last_file_timestamp_out) {
  calls.push_back("JVOpen " + std::string(data_spec) + " " + std::string(from_time) + " " +
                  std::to_string(option));
  read_count_out = read_count;
  download_count_out = download_count;
  last_file_timestamp_out = last_file_timestamp;
  return open_result;
}

int FakeJvLink::JVStatus() {
  calls.push_back("JVStatus");
  // With the status queue empty, JVStatus answers download_count.
  if (statuses.empty()) return download_count;
  int n = statuses.front();
  statuses.pop_front();
  return n;
}

int FakeJvLink::JVRead(std::string& buffer, int& size, std::string& file_name) {
  calls.push_back("JVRead");
  // The size is logged before a delivered record overwrites it, so read_sizes holds what the
  // caller passed.
  read_sizes.push_back(size);
  // The buffer is cleared and the file name set on each call, even when the script has run out.
  buffer.clear();
  file_name = "fake.jvd";
  if (reads.empty()) return 0;
  Read next = reads.front();
  reads.pop_front();
  // Only a positive code delivers the buffer and resets size; zero or a negative code leaves the
  // buffer empty and size as passed.
  if (next.code > 0) {
    buffer = next.buffer;
    size = static_cast<int>(buffer.size());
  }
  return next.code;
}

int FakeJvLink::JVRTOpen(std::string_view data_spec, std::string_view key) {
  calls.push_back("JVRTOpen " + std::string(data_spec) + " " + std::string(key));
  // The hook runs before the result is returned, so the test's change is in place when the caller
  // resumes.
  if (on_rt_open) on_rt_open();
  return rt_open_result;
}

void FakeJvLink::JVCancel() { calls.push_back("JVCancel"); }

int FakeJvLink::JVClose() {
  calls.push_back("JVClose");
  if (close_results.empty()) return 0;
  int rc = close_results.front();
  close_results.pop_front();
  return rc;
}

int FakeJvLink::JVMVCheck(std::string_view key) {
  calls.push_back("JVMVCheck " + std::string(key));
  return 0;
}

int FakeJvLink::JVMVPlay(std::string_view key) {
  calls.push_back("JVMVPlay " + std::string(key));
  return 0;
}

// The operation must match the call's whole first word: "JVOpen" counts "JVOpen RACE …", but
// "JVRead" would not count a longer name beginning with it.
int FakeJvLink::Count(std::string_view operation) const {
  int n = 0;
  for (const std::string& call : calls)
    if (call.compare(0, operation.size(), operation) == 0 &&
        (call.size() == operation.size() || call[operation.size()] == ' '))
      ++n;
  return n;
}

}  // namespace torvane::test
