// Error injection of the emulated JV-Link service: which operation returns which code, and when.
//
// The faults file of the service folder holds one fault a line: an operation name, a result code
// and, optionally, a number n. Without n the operation returns the code on every call. With n,
// JVRead returns it once per cycle instead of record n of the cycle (the next call delivers that
// record), JVStatus on its n-th call of the cycle, and every other operation on its n-th call
// since the emulator was made. Blank lines and lines starting with "#" or ";" are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

struct JvFault {
  std::string operation;  // "JVOpen", "JVRead", ...
  int code = 0;
  int at = 0;  // 0: every call; else the call or record number
};

// The faults of a file's text; nullopt when a line is not a fault (unknown operation, a code or
// number that is not an integer, n below 1, or extra words). JVCancel has no result to inject.
std::optional<std::vector<JvFault>> ParseJvFaults(std::string_view text);

// The first fault of the operation that applies to its call (or record) number n: one for every
// call, or one for exactly n. With n = 0 only faults for every call apply. nullptr when none does.
const JvFault* FindJvFault(const std::vector<JvFault>& faults, std::string_view operation,
                           int n);

}  // namespace torvane
