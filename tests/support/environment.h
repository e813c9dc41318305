// Setting and removing environment variables in tests, on Linux and on Windows (where the C
// library has no setenv/unsetenv; the value is UTF-8 and reaches the process as UTF-16).
#pragma once

#include <string>

#ifdef _WIN32
#include <stdlib.h>

#include "racing/cp932.h"
#else
#include <stdlib.h>
#endif

namespace torvane::test {

inline void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  const std::wstring wide_name = PathFromUtf8(name).native();
  _wputenv_s(wide_name.c_str(), PathFromUtf8(value).c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
  const std::wstring wide_name = PathFromUtf8(name).native();
  _wputenv_s(wide_name.c_str(), L"");  // an empty value removes the variable
#else
  ::unsetenv(name);
#endif
}

}  // namespace torvane::test
