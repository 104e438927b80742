#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing (apt-get as root, else sudo).
# Xvfb, libxcb1-dev and openbox are for the window test on a real X server under a window manager.
# Usage: scripts/install-deps.sh [extra-package...]
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" \
  cmake ninja-build g++ pkg-config \
  qt6-base-dev libgl-dev libxkbcommon-dev \
  googletest libgtest-dev \
  libbenchmark-dev libpugixml-dev \
  clang libclang-rt-14-dev \
  xvfb xauth libxcb1-dev openbox \
  openjdk-17-jdk-headless \
  "$@"
