#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time: the project document's
# load/save for SECONDS, the settings file's read/write for a third of that.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
# The fuzzers work on copies of their corpora inside BUILD_DIR, so the repository is never
# written; a crash input lands in BUILD_DIR/fuzz-artifacts and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVA_BUILD_FUZZ=ON -DORVA_BUILD_APP=OFF -DORVA_BUILD_TESTS=OFF
cmake --build "$build" --target fuzz_load_save fuzz_settings

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

# run TARGET CORPUS SECONDS [libFuzzer options...]
run() {
  local target=$1 corpus=$2 time=$3
  shift 3
  local work="$build/fuzz-corpus-$target"
  mkdir -p "$work"
  cp "$corpus"/* "$work/"
  ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$time" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$work"
}

run fuzz_load_save fuzz/corpus "$seconds" -dict=fuzz/xml.dict
run fuzz_settings fuzz/settings-corpus $(( (seconds + 2) / 3 ))
