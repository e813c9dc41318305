// The user's signal horses ("Myシグナル馬"): a list of horse names kept in "memoba.mem".
//
// Names are CP932 texts, stored as they stood in the analysis table (not trimmed). The list is
// kept sorted and holds each name once: names compare without regard to ASCII letter case
// (single-byte letters only; double-byte characters, full-width letters included, compare byte for
// byte) and otherwise by unsigned byte value. The file holds one name per line, CR LF, in list
// order; an empty line is an empty entry. Marking horses in the analysis table compares trimmed
// names exactly and is not done here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

inline constexpr std::string_view kSignalHorseFileName = "memoba.mem";

class SignalHorseList {
 public:
  // Replaces the list with the lines of the file, sorted, later duplicates dropped. A missing file
  // gives an empty list and true; a file that exists but cannot be read gives an empty list and
  // false (error, UTF-8, says why).
  bool Load(const std::filesystem::path& path, std::string* error = nullptr);

  // Writes the list to the file atomically (an empty list gives an empty file).
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

  // Adds a name in its sorted place. False when it is already present (ignoring ASCII case; the
  // stored spelling stays) or holds a line break (it could not be saved as one entry).
  bool Add(std::string_view name);

  // Removes the name (ignoring ASCII case); false when it was not present.
  bool Remove(std::string_view name);

  void Clear() { names_.clear(); }

  bool Contains(std::string_view name) const;
  bool empty() const { return names_.empty(); }
  size_t size() const { return names_.size(); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string>::const_iterator LowerBound(std::string_view name) const;

  std::vector<std::string> names_;
};

}  // namespace torvane
