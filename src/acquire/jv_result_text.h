// Result messages of JV-Link operations.
//
// Every window that talks to JV-Link explains a result code with this one function; callers put
// their own prefix in front (for example "JVOpenエラー:") and show the text in a message box, a
// status label or an error-log line.
#pragma once

#include <string>
#include <string_view>

namespace torvane {

// The Japanese message of an operation's result code (CP932 bytes), immediately followed by
// "(" + the code in decimal with its sign + ")". The operation name is compared exactly and
// case-sensitively ("JVOpen", "JVRead", ...); a name or code the tables do not know gives only
// the parenthesised code, so the result is never empty.
std::string JvResultText(std::string_view operation, int code);

}  // namespace torvane
