# 32-bit Windows with Debian's MinGW-w64: the build that works beside a 32-bit maker's DLL.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VIZOD_MINGW_TRIPLE i686-w64-mingw32)
# A double rounds in SSE2 registers as on x86_64, not in the x87 unit's wider ones, so that both
# programs write the same amounts; long double stays the x87's extended type where the conversion
# asks for it.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
