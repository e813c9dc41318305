// Whole-file reads and atomic whole-file writes.
//
// Every file the program writes goes through WriteFileAtomic: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary file is renamed over the target. A crash
// or a full disk therefore leaves either the old file or the new one, never a torn mix.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Writes bytes to path atomically. On failure returns false, leaves the old file untouched and,
// when error is given, describes the failure there (UTF-8).
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr);

// Splits text into lines at CR LF, LF or a lone CR (as a text-file reader does); a final line
// end does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// Lines joined with CR LF after every line, the last one included.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// ReadFileBytes + SplitLines; nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& path);

// JoinLinesCrLf + WriteFileAtomic.
bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                std::string* error = nullptr);

}  // namespace torvane
