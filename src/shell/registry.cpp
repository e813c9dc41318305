#include "shell/registry.h"

#include "shell/cp932_text.h"

namespace torvane {

Registry::~Registry() = default;

std::optional<std::string> NoRegistry::ReadString(std::string_view, std::string_view) const {
  return std::nullopt;
}

void MapRegistry::Set(std::string_view key_path, std::string_view value_name,
                      std::string_view value) {
  for (Entry& e : entries_) {
    if (EqualsIgnoreAsciiCase(e.key_path, key_path) &&
        EqualsIgnoreAsciiCase(e.value_name, value_name)) {
      // A match keeps the first spelling of key path and value name and only replaces the value.
      e.value = std::string(value);
      return;
    }
  }
  entries_.push_back({std::string(key_path), std::string(value_name), std::string(value)});
}

std::optional<std::string> MapRegistry::ReadString(std::string_view key_path,
                                                   std::string_view value_name) const {
  // Counted before the search, so a miss also counts as a look-up.
  ++read_count_;
  for (const Entry& e : entries_) {
    if (EqualsIgnoreAsciiCase(e.key_path, key_path) &&
        EqualsIgnoreAsciiCase(e.value_name, value_name)) {
      return e.value;
    }
  }
  return std::nullopt;
}

}  // namespace torvane
