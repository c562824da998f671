# 32-bit Windows with Debian's MinGW-w64: the build that works beside a 32-bit maker's DLL.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VIZOD_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
