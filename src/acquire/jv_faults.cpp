/*
 * Turns the service folder's faults text into JvFault entries and picks the one that applies to a
 * call. ParseJvFaults splits each line from service::ListLines into blank-separated words and
 * checks them, rejecting the whole text at the first bad line. FindJvFault scans the result in
 * file order.
 */
#include "acquire/jv_faults.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "acquire/service_folder.h"

namespace torvane {
namespace {

constexpr std::array<std::string_view, 9> kInjectable = {
    "JVInit",  "JVSetUIProperties", "JVOpen",    "JVStatus", "JVRead",
    "JVRTOpen", "JVClose",          "JVMVCheck", "JVMVPlay"};

// from_chars rejects a leading '+', so it is stripped first. The rest must be an int with nothing
// after it: "+7" gives 7, while "7x", "" and out-of-range values give nullopt.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<JvFault>> ParseJvFaults(std::string_view text) {
  std::vector<JvFault> faults;
  for (const std::string& line : service::ListLines(text)) {
    std::vector<std::string_view> words;
    std::string_view rest = line;
    while (!rest.empty()) {
      size_t end = rest.find_first_of(" \t");
      words.push_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest = rest.substr(end);
      // Drops the run of blanks after the word, or all of the rest when only blanks remain, so
      // "JVRead -3 2 " yields three words and no empty fourth.
      rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    }
    if (words.size() < 2 || words.size() > 3) return std::nullopt;
    JvFault fault;
    fault.operation = std::string(words[0]);
    bool known = false;
    for (std::string_view op : kInjectable) known = known || op == words[0];
    std::optional<int> code = ParseInt(words[1]);
    if (!known || !code) return std::nullopt;
    fault.code = *code;
    if (words.size() == 3) {
      std::optional<int> at = ParseInt(words[2]);
      if (!at || *at < 1) return std::nullopt;
      fault.at = *at;
    }
    faults.push_back(std::move(fault));
  }
  return faults;
}

const JvFault* FindJvFault(const std::vector<JvFault>& faults, std::string_view operation,
                           int n) {
  for (const JvFault& f : faults)
    if (f.operation == operation && (f.at == 0 || f.at == n)) return &f;
  return nullptr;
}

}  // namespace torvane
