#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing (apt-get as root, else sudo).
# --build-only: just what builds the programs (the window and the companion); otherwise also what
# the test suite, the sanitizer build, the fuzzer and the benchmarks need.
# Usage: scripts/install-deps.sh [--build-only] [extra-package...]
set -euo pipefail

# The programs: the compiler and build tools, and Qt 6 Widgets with the headers its CMake files
# ask for (OpenGL; xkbcommon, found through pkg-config).
build=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxkbcommon-dev)
# The tests and the tools around them. Xvfb, libxcb1-dev and openbox are for the window test on a
# real X server under a window manager; java runs Gradle's own reader of local.properties; git
# makes the checkout in which the scripts' test tries the formatting check; bash-completion gives
# the helpers the companion's completion is tested with; man-db renders the man pages in their
# test; strace stops or kills the companion at a chosen system call in the tests of its writes;
# clang-format is the formatting check's (installed here, with the rest, so that nothing is
# installed, and no password asked for, while the tests run); python3's json module is the real
# parser the companion's JSON output is read back with.
tests=(googletest libgtest-dev
  libbenchmark-dev libpugixml-dev
  clang clang-format libclang-rt-14-dev
  xvfb xauth libxcb1-dev openbox
  openjdk-17-jdk-headless
  git bash-completion man-db strace python3)

if [ "${1:-}" = --build-only ]; then
  shift
  tests=()
fi
exec "$(dirname "$0")/install-packages.sh" "${build[@]}" "${tests[@]}" "$@"
