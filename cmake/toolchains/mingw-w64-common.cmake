# What both Windows cross builds share, included by mingw-w64-x86_64.cmake and mingw-w64-i686.cmake
# after they set TORVANE_MINGW_PROCESSOR (x86_64, i686) and TORVANE_WINE_LOADER (Debian's Wine
# loader for that architecture). Debian's mingw-w64 with posix threads; the programs are linked
# statically, so they run under Wine or on a Windows PC without any DLL beside them, and ctest and
# gtest_discover_tests run them through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TORVANE_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${TORVANE_MINGW_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVANE_MINGW_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${TORVANE_MINGW_PROCESSOR}-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TORVANE_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The programs run in a Wine prefix of the build folder (made on first use, about 15 s), so that
# other Wine users of the machine and this build do not share a wineserver or a registry; "wine"
# from the PATH when Debian's loader is elsewhere.
if(EXISTS ${TORVANE_WINE_LOADER})
  set(TORVANE_WINE ${TORVANE_WINE_LOADER})
else()
  set(TORVANE_WINE wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all ${TORVANE_WINE})
