#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for its share of SECONDS: half to the project
# document's load/save, a third to the local.properties merge, the rest to the settings file's
# read/write.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
# The fuzzers work on copies of their corpora (and of the crash inputs kept in tests/data/fuzz/)
# inside BUILD_DIR, so the repository is never written. An input that fails a target lands in
# BUILD_DIR/fuzz-artifacts/TARGET/, the script says where to keep it, and it exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORVA_BUILD_FUZZ=ON -DORVA_BUILD_APP=OFF -DORVA_BUILD_TESTS=OFF
cmake --build "$build" --target fuzz_load_save fuzz_settings fuzz_properties_merge

# run TARGET CORPUS SECONDS [libFuzzer options...]
run() {
  local target=$1 corpus=$2 time=$3
  shift 3
  local work="$build/fuzz-corpus-$target" artifacts="$build/fuzz-artifacts/$target"
  local kept="tests/data/fuzz/$target"
  mkdir -p "$work" "$artifacts"
  touch "$artifacts/.started"  # to tell this run's inputs from those of earlier runs
  cp "$corpus"/* "$work/"
  if [[ -d $kept ]]; then
    find "$kept" -maxdepth 1 -type f ! -name '*.md' -exec cp {} "$work/" \;
  fi
  if ! ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$time" -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$work"; then
    echo >&2
    echo "fuzz/run.sh: $target failed on this input:" >&2
    find "$artifacts" -maxdepth 1 -type f -newer "$artifacts/.started" ! -name '.*' \
      | sed 's/^/  /' >&2
    echo "Keep it as a regression fixture: copy it into $kept/, where the tests" >&2
    echo "replay every file and fail on it until the fault is mended, and say what it caught" >&2
    echo "in tests/data/fuzz/README.md." >&2
    exit 1
  fi
}

load_save=$(( seconds / 2 > 0 ? seconds / 2 : 1 ))
merge=$(( seconds / 3 > 0 ? seconds / 3 : 1 ))
settings=$(( seconds - load_save - merge > 0 ? seconds - load_save - merge : 1 ))
run fuzz_load_save fuzz/corpus "$load_save" -dict=fuzz/xml.dict
run fuzz_properties_merge fuzz/properties-corpus "$merge" -dict=fuzz/properties.dict
run fuzz_settings fuzz/settings-corpus "$settings"
