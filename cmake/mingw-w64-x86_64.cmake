# Cross-building the Windows programs (64-bit) with Debian's MinGW-w64 compilers, the ones with
# POSIX threads (std::thread needs them). `make windows` configures with this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORLAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORLAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORLAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file per program: the C and C++ runtimes and the threads library are linked in, so nothing
# has to be installed beside the two programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
