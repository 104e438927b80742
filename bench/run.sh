#!/bin/sh
# Builds the benchmarks in Release and runs them: load, save and both against pugixml in-process,
# the document's memory, a 64 KiB project's load+save, then `orva-transfer resave` as a whole
# process against the floor (a program that only writes the saved bytes as durably) and a pugixml
# program, on a generated file, one shaped like real projects and a real 43 KB project (time
# ratios and peak memory), then a batch write into 3,000 demos of one folder with and without
# backups and again unchanged, and a SIZE_MIB project written again unchanged, and 300 and 3,000
# demos of their own folders written on several threads against one and against the floor of
# replacing their files one after another, on a disk (ORVA_BENCH_DISK_DIR, default /var/tmp:
# fsync costs nothing in /dev/shm).
#   bench/run.sh [SIZE_MIB] [ROUNDS]        (defaults: 20 MiB; 7 in-process runs, 21 rounds)
# The real-shaped files come from the corpus at ../shared/corpus beside the checkout
# (ORVA_CORPUS_DIR names another); without it only the generated file is measured. The files
# are written in /dev/shm, where fsync costs nothing; ORVA_BENCH_FOLDER names a folder on a
# disk instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ORVA_BENCH_BUILD_DIR:-$root/build-bench}"
corpus="${ORVA_CORPUS_DIR:-$root/../shared/corpus}"
size="${1:-20}"
rounds="${2:-21}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORVA_BUILD_BENCH=ON -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_APP=OFF >/dev/null
cmake --build "$build" --target load_save_bench pugixml_resave floor_resave resave_compare \
  batch_write_bench \
  orva-transfer
echo "== in-process"
"$build/bench/load_save_bench" "$size" 7
echo
echo "== whole processes"
"$build/bench/resave_compare" "$build/cli/orva-transfer" "$build/bench/pugixml_resave" \
  "$build/bench/floor_resave" "$size" "$rounds" "$corpus" \
  ${ORVA_BENCH_FOLDER:+"$ORVA_BENCH_FOLDER"}
echo
echo "== batch writes"
"$build/bench/batch_write_bench" "$build/cli/orva-transfer" 3000 3 "$size"
echo
echo "== batch writes on several threads"
"$build/bench/batch_write_bench" "$build/cli/orva-transfer" --jobs 3 "${ORVA_BENCH_DISK_DIR:-/var/tmp}"
