// A program's command-line arguments in UTF-8 on every system.
//
// On Linux argv already holds the bytes the user typed (UTF-8). On Windows argv is converted to
// the ANSI code page, which cannot hold the Japanese names of day files and folders; there the
// arguments are taken again as UTF-16 (CommandLineToArgvW) and converted to UTF-8. Paths made from
// them go through PathFromUtf8 (racing/cp932.h) on both systems.
#pragma once

#include <string>
#include <vector>

namespace torvane {

class Utf8Arguments {
 public:
  // Points argc and argv at the UTF-8 arguments (argv[0] included) for as long as this object
  // lives; leaves them as they are on Linux, or when Windows cannot give the UTF-16 line.
  Utf8Arguments(int& argc, char**& argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace torvane
