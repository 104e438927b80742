#!/usr/bin/env bash
# Installs what the Windows cross build and its tests need, if any of it is missing (apt-get as
# root, else sudo): the MinGW-w64 C++ compiler (POSIX threads), Wine to run the 64-bit test
# programs, and Xvfb in case Wine wants a display. The 64-bit Wine alone runs 64-bit programs,
# so no i386 architecture is added.
# Usage: scripts/install-windows-deps.sh [extra-package...]
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" \
  cmake ninja-build \
  g++-mingw-w64-x86-64-posix \
  wine wine64 \
  xvfb xauth \
  "$@"
