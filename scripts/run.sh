#!/usr/bin/env bash
# Builds the tool and starts it, installing first only the Debian packages that build it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --build-only
# A new build folder gets no tests (they need packages this script does not install); a folder
# that scripts/test.sh made keeps them.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DORVA_BUILD_TESTS=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
# Only what is started below: the test suite is scripts/test.sh's business.
if grep -q '^ORVA_BUILD_APP:BOOL=ON$' build/CMakeCache.txt; then
  cmake --build build --parallel --target orva-demo-config
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the window needs a graphical session. Without one, run it under a virtual"
    echo "X server, Xvfb (the first command installs it, with the xauth that xvfb-run needs):"
    echo "  scripts/install-packages.sh xvfb xauth"
    echo "  xvfb-run -a scripts/run.sh"
    exit 1
  fi
  # Started in the build folder, so that the settings it keeps there (ORVA_MELOX.ini) stay out
  # of the checkout.
  echo "Starting build/app/qt/orva-demo-config; it keeps its settings in build/ORVA_MELOX.ini."
  cd build
  exec app/qt/orva-demo-config
fi
cmake --build build --parallel --target orva-transfer
exec build/cli/orva-transfer --help
