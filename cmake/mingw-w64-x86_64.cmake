# Cross build for 64-bit Windows with Debian's MinGW-w64 (package mingw-w64). The posix thread
# variant of the compilers is used because the program needs std::thread and std::mutex, which
# the win32 variant of GCC 12 does not have.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${MINGW_TRIPLET}-gcc-posix ${MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MINGW_TRIPLET}-g++-posix ${MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs on a Windows PC by itself: the C++ runtime, libgcc and winpthreads are
# linked in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# No CMAKE_CROSSCOMPILING_EMULATOR: nothing here starts Wine by itself. Wine maps COM1, COM2, ...
# to /dev/ttyS0, /dev/ttyS1, ..., and /dev/ttyS0 may be a machine's system console. The test
# programs run under Wine only through tools/wine-safe.sh, which starts it in a private mount
# namespace (unshare -m) where every /dev/ttyS* is covered by a bind mount of /dev/null and COM1/COM2
# are mapped under HKLM\Software\Wine\Ports to the test's pty or to nowhere.
