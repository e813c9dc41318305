# Cross-compiles for Windows (i686, the classic 32-bit JV-Link control); run under wine.
set(TORVANE_MINGW_PROCESSOR i686)
set(TORVANE_WINE_LOADER /usr/lib/wine/wine)  # package wine32:i386
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# SSE2 arithmetic, as on x86_64: the x87 unit's 80-bit intermediates round some ratios differently,
# and the analysis must give the same figures on every build (every Windows PC has SSE2).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
