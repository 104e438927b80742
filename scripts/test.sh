#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
# Usage: scripts/test.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh
# Tests on, also in a build folder that scripts/run.sh made without them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVA_BUILD_TESTS=ON
cmake --build "$build" --parallel
# Window tests draw on Qt's offscreen platform, so no display is needed.
status=0
# Every case's output, passed ones too, is kept in BUILD/ctest-results.xml.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" \
  --timeout 300 --output-junit ctest-results.xml || status=$?

# The corpus cases skip without the real project files; say so where it is seen, after the
# summary, and not only in the configure output above.
corpus=$(cd .. && pwd)/shared/corpus
if [ ! -d "$corpus/saved-form" ]; then
  echo
  echo "Warning: no corpus of real project files at $corpus, so the corpus tests were skipped." >&2
  echo "Put the real project files there (shared/corpus beside this checkout) and run again." >&2
fi
exit "$status"
