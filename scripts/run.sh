#!/usr/bin/env bash
# Builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what is started below: the test suite is scripts/test.sh's business.
if grep -q '^ORVA_BUILD_APP:BOOL=ON$' build/CMakeCache.txt; then
  cmake --build build --parallel --target orva-demo-config
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the window needs a graphical session. Without one, run it under Xvfb:"
    echo "  xvfb-run -a build/app/orva-demo-config"
    exit 1
  fi
  exec build/app/orva-demo-config
fi
cmake --build build --parallel --target orva-transfer
exec build/cli/orva-transfer --help
