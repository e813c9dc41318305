// A JV-Link for tests: it plays a script of results and records and logs every call.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/jv_link.h"

namespace torvane::test {

class FakeJvLink final : public JvLink {
 public:
  // One JVRead answer: code > 0 delivers buffer.
  struct Read {
    int code;
    std::string buffer;
  };
  // A record as delivered: the stored line followed by CR LF.
  static Read Record(std::string_view line);
  static Read Code(int code) { return {code, ""}; }

  // The script. Exhausted queues answer: JVStatus the download count, JVRead 0, JVClose 0.
  int open_result = 0;
  int read_count = 0;
  int download_count = 0;
  std::string last_file_timestamp;
  std::deque<int> statuses;
  std::deque<Read> reads;
  int rt_open_result = 0;
  std::deque<int> close_results;
  int settings_result = 0;
  // Called inside every JVRTOpen (a test's clock moved on: a fetch that takes its time).
  std::function<void()> on_rt_open;

  // Every call, e.g. "JVOpen RACE 20060115000000 2", "JVRead", "JVRTOpen 0B12 20150607".
  std::vector<std::string> calls;
  // The size argument of every JVRead call.
  std::vector<int> read_sizes;

  int JVInit(std::string_view sid) override;
  int JVSetUIProperties() override;
  int JVOpen(std::string_view data_spec, std::string_view from_time, int option, int& read_count,
             int& download_count, std::string& last_file_timestamp) override;
  int JVStatus() override;
  int JVRead(std::string& buffer, int& size, std::string& file_name) override;
  int JVRTOpen(std::string_view data_spec, std::string_view key) override;
  void JVCancel() override;
  int JVClose() override;
  int JVMVCheck(std::string_view key) override;
  int JVMVPlay(std::string_view key) override;

  // How often an operation was called.
  int Count(std::string_view operation) const;
};

}  // namespace torvane::test
