#!/usr/bin/env bash
# Cross-builds the Windows .exe files (orva-transfer.exe, the Win32 window orva-demo-config.exe,
# the test programs, among them the window's win32_window_test) with MinGW-w64:
# static, stripped Release programs that need no DLL beside them.
# Usage: scripts/windows-build.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

scripts/install-windows-deps.sh
# Test lists are read when the tests run (under Wine), not while building.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DORVA_BUILD_APP=ON \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$build" --parallel

# Each program must stand alone: only Windows' own DLLs may be imported, no MinGW runtime.
for exe in "$build"/cli/*.exe "$build"/app/win32/*.exe "$build"/tests/*.exe "$build"/tests/win32/*.exe; do
  if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: (lib|.*gcc|.*stdc\+\+|.*pthread)'; then
    echo "$exe needs a MinGW DLL beside it" >&2
    exit 1
  fi
done
ls -l "$build"/cli/*.exe "$build"/app/win32/*.exe
