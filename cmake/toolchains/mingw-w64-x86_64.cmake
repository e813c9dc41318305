# Cross-compiles for Windows (x86_64) with Debian's mingw-w64 (posix threads). The programs are
# linked statically, so they run under Wine or on a Windows PC without any DLL beside them, and
# ctest and gtest_discover_tests run them through Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's loader for this architecture (package wine64; "wine" when it is elsewhere). The
# programs run in a Wine prefix of the build folder (made on first use, about 15 s), so that
# other Wine users of the machine and this build do not share a wineserver or a registry.
if(EXISTS /usr/lib/wine/wine64)
  set(TORVANE_WINE /usr/lib/wine/wine64)
else()
  set(TORVANE_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all ${TORVANE_WINE})
