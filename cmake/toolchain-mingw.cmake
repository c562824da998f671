# Shared by the two MinGW-w64 toolchain files, which set VIZOD_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
# The -posix compilers: std::thread and std::mutex need their threading model (winpthreads).
set(CMAKE_C_COMPILER ${VIZOD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIZOD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VIZOD_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VIZOD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ runtimes and winpthreads go inside each program and the DLL, which then stand
# alone on a Windows PC.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
