# Cross-compiles for Windows (x86_64, the 64-bit JV-Link control); run under wine64.
set(TORVANE_MINGW_PROCESSOR x86_64)
set(TORVANE_WINE_LOADER /usr/lib/wine/wine64)  # package wine64
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
