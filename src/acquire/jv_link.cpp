/*
 * Shared code of the JV-Link interface: the out-of-line virtual destructor, and ReadToEnd, the
 * JVRead loop that callers run after an open.
 */
#include "acquire/jv_link.h"

namespace torvane {

JvLink::~JvLink() = default;

int ReadToEnd(JvLink& link, const std::function<void(std::string_view)>& each_record,
              const std::function<void()>& at_file_switch,
              const std::function<void()>& between_reads) {
  std::string buffer, file_name;
  int size = jv::kReadBufferSize;  // preset once per cycle
  for (;;) {
    if (between_reads) between_reads();
    const int r = link.JVRead(buffer, size, file_name);
    // -2 and -3, and -1 when no at_file_switch is given, fall through, so the loop calls JVRead
    // again. Only 0 and codes below -3 end it.
    if (r > 0) {
      each_record(buffer);
    } else if (r == jv::kReadEnd || r < jv::kReadDownloading) {
      return r;
    } else if (r == jv::kFileSwitch && at_file_switch) {
      at_file_switch();
    }
  }
}

}  // namespace torvane
