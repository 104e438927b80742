#!/usr/bin/env bash
# Cross-builds the Windows .exe files with MinGW-w64 and runs every test program under Wine.
# The window is the native Win32 one (no Qt for Windows here); its test program needs a display,
# so scripts/windows-smoke-test.sh runs it on a virtual X server after the console programs.
# Usage: scripts/windows-test.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

scripts/install-windows-deps.sh
bash scripts/windows-build.sh "$build"

# A private Wine set-up inside the build folder, made once; no display is needed for console
# programs, so none is offered.
unset DISPLAY WAYLAND_DISPLAY
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
wine_prepare "$PWD/$build/wine-prefix"
# One server for all test programs, instead of one started and stopped for each.
wineserver --persistent=60

# A real full disk for the file layer's tests: a 64 KiB memory file system, where we may mount
# one (as root). Wine reaches it through its drive Z:, which stands for /.
small_disk="$PWD/$build/small-disk"
mkdir -p "$small_disk"
if mountpoint -q "$small_disk" || { [ "$(id -u)" -eq 0 ] &&
  mount -t tmpfs -o size=64k,mode=0777 tmpfs "$small_disk" 2>/dev/null; }; then
  trap 'umount "$small_disk" 2>/dev/null || true' EXIT
  export ORVA_SMALL_DISK="Z:${small_disk//\//\\}"
fi

mapfile -t tests < <(find "$build/tests" -maxdepth 1 -name '*_test.exe' | sort)
if [ ${#tests[@]} -eq 0 ]; then
  echo "no test programs found in $build/tests" >&2
  exit 1
fi

passed=0
failed=0
crashed=0
failed_names=()
log_dir="$build/wine-test-logs"
mkdir -p "$log_dir"
for test in "${tests[@]}"; do
  name=$(basename "$test" .exe)
  # The tests run from the build folder, so names like /work/... resolve on Wine's drive Z:.
  if (cd "$build" && timeout 600 wine "tests/$name.exe" --gtest_brief=1 \
        --gtest_output="xml:wine-test-logs/$name.xml") >"$log_dir/$name.log" 2>&1; then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    failed_names+=("$name")
    # A program that died before writing its report still counts as a failed case.
    grep -qs 'failures="[1-9]' "$log_dir/$name.xml" || crashed=$((crashed + 1))
    echo "FAIL $name (log: $log_dir/$name.log)"
    tail -n 40 "$log_dir/$name.log"
  fi
done
wineserver --kill || true

# The Win32 window's test program, in the same Wine set-up on a display of its own (its reports
# go into the same folder as the others').
if ! bash scripts/windows-smoke-test.sh "$build"; then
  failed=$((failed + 1))
  failed_names+=(windows-smoke-test)
  grep -qs 'failures="[1-9]' "$log_dir"/win32_window_test*.xml || crashed=$((crashed + 1))
fi

# A table case whose parameter GoogleTest cannot print shows up in the reports as a dump of its
# bytes ("160-byte object <2D-BD ...>"), different from build to build; each table's case type
# prints its name instead (PrintTo).
if dumps=$(grep -h 'value_param="[0-9]*-byte object' "$log_dir"/*.xml 2>/dev/null |
  sed -n 's/.*classname="\([^"]*\)".*/\1/p' | sort -u | grep .); then
  echo "Table cases reported as a byte dump of their parameter (give the case type a PrintTo):" >&2
  sed 's/^/  /' <<<"$dumps" >&2
  failed=$((failed + 1))
  failed_names+=(unprintable-parameters)
fi

# Test cases over all programs, from GoogleTest's own reports.
cases=$(cat "$log_dir"/*.xml 2>/dev/null |
  sed -n 's/^<testsuites tests="\([0-9]*\)" failures="\([0-9]*\)" disabled="[0-9]*" errors="[0-9]*".*/\1 \2/p' |
  awk '{t += $1; f += $2} END {print t + 0, f + 0}')
skipped=$(cat "$log_dir"/*.xml 2>/dev/null | grep -c 'result="skipped"' || true)
read -r case_total case_failed <<<"$cases"
case_failed=$((case_failed + crashed))
echo "Windows (Wine): $passed of ${#tests[@]} test programs passed; test cases: $((case_total - case_failed - skipped)) passed, $case_failed failed, $skipped skipped"
[ "$failed" -eq 0 ] || {
  echo "failed: ${failed_names[*]}" >&2
  exit 1
}
