#!/usr/bin/env bash
# Builds the load/save fuzz target with clang and runs it for a bounded time.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
# The fuzzer works on a copy of fuzz/corpus inside BUILD_DIR, so the repository is never
# written; a crash input lands in BUILD_DIR/fuzz-artifacts and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVA_BUILD_FUZZ=ON -DORVA_BUILD_APP=OFF -DORVA_BUILD_TESTS=OFF
cmake --build "$build" --target fuzz_load_save

work="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$artifacts"
cp fuzz/corpus/* "$work/"

ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/fuzz_load_save" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -dict=fuzz/xml.dict -artifact_prefix="$artifacts/" -print_final_stats=1 "$work"
