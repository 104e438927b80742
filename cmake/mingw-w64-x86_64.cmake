# Cross build for 64-bit Windows with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix), the
# native Win32 window included. scripts/windows-build.sh configures with it:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
#     -DCMAKE_BUILD_TYPE=Release -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(orva_mingw_target x86_64-w64-mingw32)
# The POSIX-threads variant gives the standard library's threads and mutexes; prefer it by name
# so the choice does not depend on the system's alternatives setting.
find_program(CMAKE_C_COMPILER NAMES ${orva_mingw_target}-gcc-posix ${orva_mingw_target}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${orva_mingw_target}-g++-posix ${orva_mingw_target}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${orva_mingw_target}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${orva_mingw_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine when CMake or CTest needs to start one.
find_program(ORVA_WINE_PROGRAM NAMES wine wine64)
if(ORVA_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVA_WINE_PROGRAM})
endif()

# Every .exe stands alone: the C and C++ runtimes and winpthreads are linked in, so no MinGW DLL
# has to travel with it. Release builds are small: size-optimised, unused sections dropped,
# symbols stripped; and the same sources give the same bytes (no link time in the header).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# (Cache entries, because CMake appends its own -O3 to the *_INIT flags.)
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG -ffunction-sections -fdata-sections" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG -ffunction-sections -fdata-sections" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-s -Wl,--gc-sections -Wl,--no-insert-timestamp" CACHE STRING "")
