#!/bin/sh
# Builds the benchmark in Release and runs it: speed of load, save and both against pugixml,
# and the document's memory as a multiple of the file size.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORVA_BENCH_BUILD_DIR:-$root/build-bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORVA_BUILD_BENCH=ON -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_APP=OFF >/dev/null
cmake --build "$build" --target load_save_bench
exec "$build/bench/load_save_bench" "$@"
