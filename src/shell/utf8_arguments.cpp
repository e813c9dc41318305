/*
 * Rebuilds argc and argv from the UTF-16 command line as UTF-8 strings owned by the object; on
 * other systems it does nothing.
 */
#include "shell/utf8_arguments.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace torvane {

Utf8Arguments::Utf8Arguments(int& argc, char**& argv) {
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(wcslen(wide[i]));
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
    // A failed or empty conversion leaves an empty argument, so argument positions stay the same.
    std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], length, utf8.data(), n, nullptr, nullptr);
    arguments_.push_back(std::move(utf8));
  }
  LocalFree(wide);
  if (arguments_.empty()) return;
  // Pointers are taken only once every string is in place, because growing the vector would move
  // the strings' buffers. The trailing null keeps argv[argc] null.
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
  argc = static_cast<int>(arguments_.size());
  argv = pointers_.data();
#else
  (void)argc;
  (void)argv;
#endif
}

}  // namespace torvane
