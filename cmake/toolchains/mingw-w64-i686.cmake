# Cross-compiles for Windows (i686) with Debian's mingw-w64 (posix threads). The programs are
# linked statically, so they run under Wine or on a Windows PC without any DLL beside them, and
# ctest and gtest_discover_tests run them through Wine (wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic, as on x86_64: the x87 unit's 80-bit intermediates round some ratios differently,
# and the analysis must give the same figures on every build (every Windows PC has SSE2).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's loader for this architecture (package wine32:i386; "wine" when it is elsewhere). The
# programs run in a Wine prefix of the build folder (made on first use, about 15 s), so that
# other Wine users of the machine and this build do not share a wineserver or a registry.
if(EXISTS /usr/lib/wine/wine)
  set(TORVANE_WINE /usr/lib/wine/wine)
else()
  set(TORVANE_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all ${TORVANE_WINE})
