#!/usr/bin/env bash
# The Win32 window's test program (tests/win32/window_test.cpp, win32_window_test.exe) under Wine
# on a virtual X server: it starts orva-demo-config.exe in temporary folders and drives it as a
# user. Two cases need a set-up that a program inside Wine cannot make for itself, so they run
# again on their own here: the window at 144 DPI, in a second Wine set-up (the shared one keeps
# 96), and a write-protected settings file, as an ordinary user, since Wine run by root writes
# read-only files all the same. GoogleTest's reports go to BUILD/wine-test-logs; the last line
# says PASS or FAIL.
# Usage: scripts/windows-smoke-test.sh [build-folder]   (after scripts/windows-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
build_dir=$root/$build
test_exe=$build_dir/tests/win32/win32_window_test.exe
app_exe=$build_dir/app/win32/orva-demo-config.exe
scaling_case=ScalingTest.WindowIsScaledAsAWhole
protected_case=Unit1Test.WriteProtectedSettingsFileIsLeftAsItWas
if [ ! -f "$test_exe" ] || [ ! -f "$app_exe" ]; then
  echo "FAIL windows smoke test: $test_exe or $app_exe is not built"
  exit 1
fi
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh

log_dir=$build_dir/wine-test-logs
mkdir -p "$log_dir"
rm -f "$log_dir"/win32_window_test*.xml "$log_dir"/win32_window_test*.log

work=$(mktemp -d)
test_user=""
cleanup() {
  WINEPREFIX=$work/dpi-prefix wineserver -k 2>/dev/null || true
  if [ -n "$test_user" ]; then
    runuser -u "$test_user" -- env WINEPREFIX="$work/user/prefix" wineserver -k 2>/dev/null || true
  fi
  wine_stop
  rm -rf "$work"
}
trap cleanup EXIT

wine_prepare "$build_dir/wine-prefix" || {
  echo "FAIL windows smoke test: no Wine set-up"
  exit 1
}
wine_start_display || {
  echo "FAIL windows smoke test: no virtual X server"
  exit 1
}
# A Wine server left from the console tests has no display: start afresh on this one.
wineserver -k 2>/dev/null || true

failed=()
show_results() { # show_results LOG: GoogleTest's line for each case, and its summary
  tr -d '\r' <"$1" | grep -E '^\[ *(OK|FAILED|SKIPPED|PASSED) *\]' | grep -v 'listed below' || true
}
# run_cases NAME [GTEST_ARGUMENT...]: runs the test program, its report in $log_dir/NAME.xml and
# its output in $log_dir/NAME.log.
run_cases() {
  local name=$1
  shift
  echo "== $name (display $DISPLAY, prefix $WINEPREFIX)"
  local status=0
  (cd "$log_dir" && timeout 1200 wine "$test_exe" --gtest_output="xml:$name.xml" "$@") \
    >"$log_dir/$name.log" 2>&1 || status=$?
  show_results "$log_dir/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "FAIL $name (exit code $status, log: $log_dir/$name.log)"
    tail -n 60 "$log_dir/$name.log"
    failed+=("$name")
  fi
}
# only_case_ran NAME: the one case of a run of its own ran rather than skipped.
only_case_ran() {
  if ! grep -qs 'tests="1"' "$log_dir/$1.xml" || grep -qs 'result="skipped"' "$log_dir/$1.xml"; then
    echo "FAIL $1: its case did not run (log: $log_dir/$1.log)"
    failed+=("$1")
  fi
}

# The ordinary user that the write-protected case runs as, under root.
protected_run=here
if [ "$(id -u)" -eq 0 ]; then
  if bash scripts/test-user.sh orva-smoke; then
    # Kept for later runs: another run on this machine may be using it right now.
    test_user=orva-smoke
    protected_run=user
  else
    protected_run=skip
  fi
fi

# Every case but those of a set-up of their own: the one at 144 DPI, and under root, whose Wine
# writes read-only files, the write-protected settings file.
exclude=$scaling_case
[ "$protected_run" = here ] || exclude=$exclude:$protected_case
run_cases win32_window_test --gtest_filter="-$exclude"

# At 144 DPI, in a Wine set-up of its own.
(
  wine_prepare "$work/dpi-prefix" >/dev/null
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wineserver -k
) || true
WINEPREFIX=$work/dpi-prefix run_cases win32_window_test-144dpi --gtest_filter="$scaling_case"
WINEPREFIX=$work/dpi-prefix wineserver -k 2>/dev/null || true
only_case_ran win32_window_test-144dpi

# The write-protected settings file as the ordinary user, with a Wine set-up and a copy of the
# programs of its own (in the same layout, so the test finds the window beside it) and of the
# Wine helper, since the checkout may be private to its owner.
case $protected_run in
  skip)
    echo "skip $protected_case: running as root and no way to run as another user"
    ;;
  user)
    wineserver -k 2>/dev/null || true
    user_dir=$work/user
    mkdir -p "$user_dir/home" "$user_dir/build/tests/win32" "$user_dir/build/app/win32"
    cp "$test_exe" "$user_dir/build/tests/win32/"
    cp "$app_exe" "$user_dir/build/app/win32/"
    cp scripts/wine-env.sh "$user_dir/"
    chown -R "$test_user" "$user_dir"
    chmod 755 "$work"
    echo "== $protected_case, as user $test_user"
    status=0
    # shellcheck disable=SC2016 # expanded by the inner shell, from its arguments
    runuser -u "$test_user" -- env HOME="$user_dir/home" DISPLAY="$DISPLAY" bash -c '
      source "$1/wine-env.sh" && wine_prepare "$1/prefix" >/dev/null &&
        cd "$1/build" && timeout 600 wine tests/win32/win32_window_test.exe \
          --gtest_output=xml:win32_window_test-other-user.xml --gtest_filter="$2"' \
      _ "$user_dir" "$protected_case" >"$log_dir/win32_window_test-other-user.log" 2>&1 ||
      status=$?
    cp "$user_dir/build/win32_window_test-other-user.xml" "$log_dir/" 2>/dev/null || true
    show_results "$log_dir/win32_window_test-other-user.log"
    if [ "$status" -ne 0 ]; then
      echo "FAIL win32_window_test-other-user (exit code $status)"
      tail -n 60 "$log_dir/win32_window_test-other-user.log"
      failed+=(win32_window_test-other-user)
    fi
    only_case_ran win32_window_test-other-user
    ;;
esac

if [ ${#failed[@]} -eq 0 ]; then
  echo "PASS windows smoke test"
else
  echo "FAIL windows smoke test: ${failed[*]}"
  exit 1
fi
