// Read-only access to the Windows registry, as far as the system needs it.
//
// The system only ever reads string values below HKEY_LOCAL_MACHINE (the companion viewer's
// install folder). Key paths are written with backslashes relative to that root, e.g.
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\...". On Linux there is no registry:
// NoRegistry reports every value missing. MapRegistry holds values in memory for tests.
// Key paths and value names compare without regard to ASCII case, as the registry does; texts are
// CP932.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Registry {
 public:
  virtual ~Registry();
  // The string value, or nullopt when the key or the value does not exist.
  virtual std::optional<std::string> ReadString(std::string_view key_path,
                                                std::string_view value_name) const = 0;
};

class NoRegistry final : public Registry {
 public:
  std::optional<std::string> ReadString(std::string_view key_path,
                                        std::string_view value_name) const override;
};

class MapRegistry final : public Registry {
 public:
  // Adds or replaces a value.
  void Set(std::string_view key_path, std::string_view value_name, std::string_view value);
  std::optional<std::string> ReadString(std::string_view key_path,
                                        std::string_view value_name) const override;
  // Number of ReadString calls so far (lets a caller check that a look-up was skipped).
  int read_count() const { return read_count_; }

 private:
  struct Entry {
    std::string key_path;
    std::string value_name;
    std::string value;
  };
  std::vector<Entry> entries_;
  mutable int read_count_ = 0;
};

}  // namespace torvane
