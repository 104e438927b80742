#!/usr/bin/env bash
# Smoke test of the Win32 window (orva-demo-config.exe) under Wine in a virtual X server. The
# probe (orva-window-probe.exe) runs in the same Wine set-up, finds the window by its caption and
# drives it like a user: it checks the layout, presses the buttons, fills in the open-file
# dialog and answers the error dialog. Every wait is bounded; everything started here is
# stopped on the way out; the last line says PASS or FAIL.
# Usage: scripts/windows-smoke-test.sh [build-folder]   (after scripts/windows-build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
build_dir=$root/$build

exe=$build_dir/app/win32/orva-demo-config.exe
probe_exe=$build_dir/tests/win32/orva-window-probe.exe
caption="ORVA Demo Project Configuration Conversion Tool"
title="orva-demo-config" # the error dialog's caption: the executable's name
fixtures=$root/tests/data/transfer
if [ ! -f "$exe" ] || [ ! -f "$probe_exe" ]; then
  echo "FAIL windows smoke test: $exe or $probe_exe is not built"
  exit 1
fi

export WINEPREFIX=${WINEPREFIX:-$build_dir/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer prompts
export LANG=C.UTF-8                       # non-ASCII arguments reach Wine intact

work=$(mktemp -d)
xvfb_pid=""
app_pids=()
test_user=""
created_user=no
cleanup() {
  local pid
  for pid in "${app_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  WINEPREFIX=$work/dpi-prefix wineserver -k 2>/dev/null || true
  if [ -n "$test_user" ]; then
    runuser -u "$test_user" -- env WINEPREFIX="$work/user-prefix" wineserver -k 2>/dev/null || true
    # Wine's processes of that user are gone once its server is; then the user can go too.
    if [ "$created_user" = yes ]; then userdel "$test_user" 2>/dev/null || true; fi
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual X server on a free display number.
display=""
for number in $(seq 90 150); do
  if [ ! -e "/tmp/.X$number-lock" ] && [ ! -e "/tmp/.X11-unix/X$number" ]; then
    display=$number
    break
  fi
done
[ -n "$display" ] || {
  echo "FAIL windows smoke test: no free X display"
  exit 1
}
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
export DISPLAY=":$display"

# A Wine server left from console tests has no display: start afresh in this one.
wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== preparing Wine in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  if ! wineboot --init >/dev/null 2>&1; then
    echo "FAIL windows smoke test: Wine could not be set up in $WINEPREFIX"
    exit 1
  fi
  wineserver --wait
fi

passed=0
failed=0
check() { # check NAME COMMAND...: runs COMMAND, counts and prints the result
  local name=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    sed 's/^/     /' "$work/check.log"
  fi
}
probe() { timeout 60 wine "$probe_exe" "$@"; }
windows_path() { # the Wine name of a POSIX path, on drive Z:
  local path=${1//\//\\}
  printf 'Z:%s' "$path"
}

# start FOLDER [EXE]: runs the tool in FOLDER in the background; its exit code lands in
# FOLDER/exit-code when it ends.
start() {
  local folder=$1 program=${2:-$exe}
  mkdir -p "$folder"
  (cd "$folder" && {
    status=0
    timeout 300 wine "$program" >"$folder/wine.log" 2>&1 || status=$?
    echo "$status" >"$folder/exit-code"
  }) &
  app_pids+=($!)
}
# ended FOLDER: the tool started in FOLDER ends within 60 seconds, with exit code 0.
ended() {
  local folder=$1
  for _ in $(seq 600); do
    if [ -f "$folder/exit-code" ]; then
      [ "$(cat "$folder/exit-code")" = 0 ] || {
        echo "exit code $(cat "$folder/exit-code")"
        return 1
      }
      return 0
    fi
    sleep 0.1
  done
  echo "still running after 60 s"
  return 1
}
# run_copy FOLDER [EXE]: runs a copy in the foreground; it must end by itself with exit code 0.
run_copy() {
  local folder=$1 program=${2:-$exe}
  mkdir -p "$folder"
  (cd "$folder" && timeout 60 wine "$program")
}
window_count_is() { [ "$(probe count-windows "$1" | tr -d '\r')" = "$2" ]; }
empty_settings() { printf '[ORVA_MELOX]\r\nBuildSystem=\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\nLibraries=\r\nTargetCPU=\r\nCustomOptions=\r\n'; }
holds_empty_settings() { cmp <(empty_settings) "$1/ORVA_MELOX.ini"; }
holds_line() { grep -qaF "$2"$'\r' "$1/ORVA_MELOX.ini"; }
# read_project FILE: Button1, the dialog filled with FILE; the dialog must be gone afterwards.
read_project() {
  probe click "$caption" "Read Configuration From Your ORVA Project" &&
    probe open-dialog "$(windows_path "$1")" 30000 | tr -d '\r' >"$work/open-dialog.txt" &&
    cat "$work/open-dialog.txt" && dialog_gone
}
# The first opening proposes "controls.ctpr" and the first file type.
first_read_project() {
  read_project "$1" && grep -qx "proposed: controls.ctpr" "$work/open-dialog.txt" &&
    grep -qx "file type: CodeTyphon Project" "$work/open-dialog.txt"
}
dialog_gone() {
  for _ in $(seq 100); do
    window_count_is "Open existing file" 0 && return 0
    sleep 0.1
  done
  return 1
}
error_dialog_says() { # error_dialog_says ANSWER: the error dialog's texts, then ANSWER
  probe error-dialog "$title" "$1" 30000 | tr -d '\r' >"$work/dialog.txt" || return 1
  cat "$work/dialog.txt"
  grep -qF "(line 1 pos 1): Illegal at document level." "$work/dialog.txt" &&
    grep -qF "Press OK to ignore and risk data corruption." "$work/dialog.txt" &&
    grep -qF "Press Abort to kill the program." "$work/dialog.txt" &&
    grep -qx "text: OK" "$work/dialog.txt" && grep -qx "text: Abort" "$work/dialog.txt"
}
grid_shows() { # grid_shows LINE...: each LINE is among what the grid shows
  probe show-grid "$caption" | tr -d '\r' >"$work/grid.txt" || return 1
  cat "$work/grid.txt"
  local line
  for line in "$@"; do grep -qxF "$line" "$work/grid.txt" || return 1; done
}
grid_shows_empty_table() {
  grid_shows "title: Key|Value" "row 1: BuildSystem|" "row 2: NdkPath|" "row 3: SdkPath|" \
    "row 4: Filename|" "row 5: Libraries|" "row 6: TargetCPU|" "row 7: CustomOptions|" &&
    [ "$(wc -l <"$work/grid.txt")" -eq 8 ]
}
grid_shows_project() {
  grid_shows "title: Key|Value" "row 1: BuildSystem|Ant" \
    'row 2: NdkPath|C:\android\android-ndk-r10e\' 'row 3: SdkPath|C:\Users\Łukasz\android sdk\' \
    'row 4: Filename|..\libs\arm64-v8a\libcontrols.so' "row 6: TargetCPU|aarch64"
}
write_demo() {
  probe click "$caption" "Write Configuration To ORVA Demo Project" &&
    probe open-dialog "$(windows_path "$1")" 30000 >/dev/null && dialog_gone
}
# demo_written FOLDER: the demo project in FOLDER/project and FOLDER/local.properties, written
# from the grid (waits, since the handler may still run when the dialog has gone).
demo_written() {
  local project=$1/project/demo.lpi properties=$1/local.properties
  for _ in $(seq 100); do
    if [ -f "$properties" ] && grep -qaF '<TargetCPU Value="aarch64"/>' "$project"; then
      grep -qaF '<Item1 Name="BuildSystem" Value="Ant"/>'$'\r' "$project" &&
        grep -qaF '<Item2 Name="MinSdk" Value="14"/>'$'\r' "$project" &&
        grep -qaF '<Item5 Name="Support" Value="False"/>'$'\r' "$project" &&
        [ "$(head -c 8 "$properties")" = "sdk.dir=" ] &&
        sed -n 2p "$properties" | grep -qa '^ndk\.dir=.*android-ndk-r10e'
      return
    fi
    sleep 0.1
  done
  return 1
}
still_open_after_ok() { error_dialog_gone && window_count_is "$caption" 1; }
holds_project_values() {
  holds_line "$1" 'BuildSystem=Ant' &&
    holds_line "$1" 'NdkPath=C:\android\android-ndk-r10e\' &&
    holds_line "$1" 'SdkPath=C:\Users\Łukasz\android sdk\' &&
    holds_line "$1" 'TargetCPU=aarch64'
}
window_count_becomes() {
  for _ in $(seq 300); do
    window_count_is "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}
error_dialog_gone() {
  for _ in $(seq 100); do
    [ "$(probe count-windows "$title" | tr -d '\r')" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

echo "== Win32 window under Wine (display :$display, prefix $WINEPREFIX)"
project_folder="$work/Projekt ü"
mkdir -p "$project_folder"
cp "$fixtures/source.lpi" "$fixtures/not_xml.lpi" "$project_folder/"

# 1. The first copy: its window, layout and sizing.
run1=$work/run1
start "$run1"
check "the window appears with its caption" probe wait-window "$caption" 60000
check "client area, controls, columns and tab order at 96 DPI" probe check-layout "$caption"
check "height fixed, width at least 800, the value column grows" probe check-sizing "$caption"
check "no settings file: the grid shows the title row and seven keys, empty" grid_shows_empty_table
check "the current cell starts at column 1 of row 1" probe current-cell "$caption" 1,1
check "Left, Down, Down move it to column 0 of row 3" \
  probe current-cell "$caption" 0,3 left down down
check "Right moves it to column 1; Up stops at row 1" \
  probe current-cell "$caption" 1,1 right up up up up
check "End goes to row 7, Left to its key" probe current-cell "$caption" 0,7 end left
check "a click makes a cell current, Home goes to row 1" \
  probe current-cell "$caption" 1,1 click:1,5 home
check "  ... and a click on a key makes that cell current" \
  probe current-cell "$caption" 0,4 click:0,4

# 2. Later copies on the same desktop end at once; the stopped copy still saves once.
check "a second copy ends by itself with exit code 0" run_copy "$work/second"
check "no second window was shown" window_count_is "$caption" 1
check "the stopped copy wrote its 99-byte settings file" holds_empty_settings "$work/second"
mkdir -p "$work/other-folder"
cp "$exe" "$work/other-folder/ORVA-Demo-Config.EXE"
check "a copy in another folder, its name in other letter case, ends too" \
  run_copy "$work/third" "$work/other-folder/ORVA-Demo-Config.EXE"

# 3. Reading a project through the dialog; the settings file receives the grid's values.
check "Button1 reads a project chosen in the open-file dialog" \
  first_read_project "$project_folder/source.lpi"
check "the grid shows the project's values" grid_shows_project
check "the grid cannot be edited or its key column resized" probe try-to-edit-grid "$caption"
check "  ... and it still shows the same" grid_shows_project
demo=$work/demo
mkdir -p "$demo/project"
cp "$fixtures/demo.lpi" "$demo/project/"
check "Button2 writes into a demo project chosen in the dialog" write_demo "$demo/project/demo.lpi"
check "the demo project and its local.properties hold the grid's configuration" \
  demo_written "$demo"
check "a file that is not XML: the error dialog" read_project "$project_folder/not_xml.lpi"
check "the error dialog's caption and texts; answered with OK" error_dialog_says ok
check "after OK the error dialog is gone and the window is still open" still_open_after_ok
check "the same error again" read_project "$project_folder/not_xml.lpi"
check "  ... answered with Escape" error_dialog_says escape
check "after Escape the error dialog is gone and the window is still open" still_open_after_ok
check "the failed reads left the grid as it was" grid_shows_project
check "Exit The Program ends the program with exit code 0" \
  probe click "$caption" "Exit The Program"
check "  ... and it has ended" ended "$run1"
check "the settings file holds the project's values" holds_project_values "$run1"

# 4. A fresh folder: closing at once writes the 99-byte settings file.
fresh=$work/fresh
start "$fresh"
check "fresh folder: the window appears" probe wait-window "$caption" 60000
check "fresh folder: Exit The Program" probe click "$caption" "Exit The Program"
check "fresh folder: the program ends with exit code 0" ended "$fresh"
check "fresh folder: ORVA_MELOX.ini is the 99-byte file" holds_empty_settings "$fresh"

# 5. The close box saves like Exit. The settings file given has LF line ends, blanks around an
# "=" and two of the seven entries: what comes back proves the values went through the grid.
close_box=$work/close-box
mkdir -p "$close_box"
printf '[ORVA_MELOX]\nBuildSystem = Ant\nTargetCPU=aarch64\n' >"$close_box/ORVA_MELOX.ini"
start "$close_box"
check "close box: the window appears" probe wait-window "$caption" 60000
check "close box: the window closes" probe close "$caption"
check "close box: the program ends with exit code 0" ended "$close_box"
check "close box: the restored values are saved, the missing entries appended" \
  cmp <(printf '[ORVA_MELOX]\r\nBuildSystem=Ant\r\nTargetCPU=aarch64\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\nLibraries=\r\nCustomOptions=\r\n') \
  "$close_box/ORVA_MELOX.ini"

# 5b. Bytes that are not UTF-8 (a Latin-1 path): the grid shows U+FFFD, the file keeps the bytes.
latin1=$work/latin1-bytes
mkdir -p "$latin1"
latin1_settings='[ORVA_MELOX]\r\nBuildSystem=Ant\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\nLibraries=C:\\Jo\343o\\lib\r\nTargetCPU=\r\nCustomOptions=\r\n'
printf "$latin1_settings" >"$latin1/ORVA_MELOX.ini"
start "$latin1"
check "Latin-1 bytes: the window appears" probe wait-window "$caption" 60000
check "Latin-1 bytes: the grid shows U+FFFD for the byte" \
  grid_shows 'row 5: Libraries|C:\Jo�o\lib'
check "Latin-1 bytes: the window closes" probe close "$caption"
check "Latin-1 bytes: the program ends with exit code 0" ended "$latin1"
check "Latin-1 bytes: the settings file keeps the byte" \
  cmp <(printf "$latin1_settings") "$latin1/ORVA_MELOX.ini"

# 6. Abort in the error dialog ends the program at once, exit code 0, settings saved once.
abort=$work/abort
start "$abort"
check "abort: the window appears" probe wait-window "$caption" 60000
check "abort: a file that is not XML" read_project "$project_folder/not_xml.lpi"
check "abort: the error dialog, answered with Abort" probe error-dialog "$title" abort 30000
check "abort: the program ends with exit code 0" ended "$abort"
check "abort: the destruction hook saved the settings file" holds_empty_settings "$abort"

# 7. A copy under another file name is another program and runs beside the first.
beside=$work/beside
cp "$exe" "$work/other-folder/orva-demo-config-copy.exe"
start "$beside/first"
check "beside: the first window appears" probe wait-window "$caption" 60000
start "$beside/renamed" "$work/other-folder/orva-demo-config-copy.exe"
check "beside: the renamed copy shows its own window" window_count_becomes "$caption" 2
check "beside: one closes" probe close "$caption"
check "beside: the other stays" window_count_becomes "$caption" 1
check "beside: the other closes" probe close "$caption"
check "beside: the first ends with exit code 0" ended "$beside/first"
check "beside: the renamed copy ends with exit code 0" ended "$beside/renamed"

# 8. Two copies started at the same instant: exactly one runs (the check is one atomic step).
twins=$work/twins
start "$twins/a"
start "$twins/b"
one_of_the_twins_ended() {
  for _ in $(seq 600); do
    [ -f "$twins/a/exit-code" ] || [ -f "$twins/b/exit-code" ] && return 0
    sleep 0.1
  done
  return 1
}
check "twins: one of two copies started together ends by itself" one_of_the_twins_ended
check "twins: the other shows its window, and only that one" window_count_becomes "$caption" 1
check "twins: the running one closes" probe close "$caption"
check "twins: the first ends with exit code 0" ended "$twins/a"
check "twins: the second ends with exit code 0" ended "$twins/b"

# 9. A write-protected settings file: closing says nothing and leaves the file as it was. Wine
# run by root writes read-only files all the same, so this runs as an ordinary user made for
# the test (with a Wine set-up of its own), or is skipped when that cannot be done.
wineserver -k 2>/dev/null || true
if [ "$(id -u)" -ne 0 ]; then
  user_run=""
elif command -v useradd >/dev/null && command -v runuser >/dev/null; then
  test_user=orva-smoke
  if ! id "$test_user" >/dev/null 2>&1; then
    useradd --system --no-create-home "$test_user"
    created_user=yes
  fi
  user_run="runuser -u $test_user -- env HOME=$work/user-home WINEPREFIX=$work/user-prefix"
  mkdir -p "$work/user-home" "$work/user-prefix"
  chown "$test_user" "$work/user-home" "$work/user-prefix"
  chmod 755 "$work"
else
  user_run="skip"
fi
if [ "$user_run" = skip ]; then
  echo "skip write-protected settings file: running as root and no way to run as another user"
else
  protected=$work/protected
  mkdir -p "$protected"
  # LF line ends and one entry: any rewrite would change it.
  printf '[ORVA_MELOX]\nBuildSystem=Ant\n' >"$protected/ORVA_MELOX.ini"
  cp "$protected/ORVA_MELOX.ini" "$work/protected-before.ini"
  cp "$exe" "$probe_exe" "$protected/"
  [ -z "$test_user" ] || chown -R "$test_user" "$protected"
  chmod a-w "$protected/ORVA_MELOX.ini"
  if [ -n "$test_user" ]; then
    echo "== write-protected settings file, as user $test_user"
    $user_run wineboot --init >/dev/null 2>&1 || true
    $user_run wineserver --wait || true
  fi
  (cd "$protected" && {
    status=0
    $user_run timeout 300 wine ./orva-demo-config.exe >wine.log 2>&1 || status=$?
    echo "$status" >exit-code
  }) &
  app_pids+=($!)
  user_probe() { (cd "$protected" && $user_run timeout 60 wine ./orva-window-probe.exe "$@"); }
  check "protected: the window appears" user_probe wait-window "$caption" 60000
  check "protected: Exit The Program" user_probe click "$caption" "Exit The Program"
  check "protected: the program ends with exit code 0, no dialog" ended "$protected"
  check "protected: the settings file is unchanged" cmp "$work/protected-before.ini" \
    "$protected/ORVA_MELOX.ini"
fi

# 10. At 144 DPI the window is the design scaled by 1.5 (a Wine set-up of its own, so the shared
# one keeps 96 DPI).
wineserver -k 2>/dev/null || true
echo "== at 144 DPI"
dpi_run=$work/dpi
mkdir -p "$dpi_run"
(
  export WINEPREFIX=$work/dpi-prefix
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wineserver -k
) || true
WINEPREFIX=$work/dpi-prefix start "$dpi_run"
check "144 DPI: the window appears" env WINEPREFIX="$work/dpi-prefix" \
  timeout 60 wine "$probe_exe" wait-window "$caption" 60000
check "144 DPI: every size and place scaled by 1.5" env WINEPREFIX="$work/dpi-prefix" \
  timeout 60 wine "$probe_exe" check-layout "$caption" 144
check "144 DPI: Exit The Program" env WINEPREFIX="$work/dpi-prefix" \
  timeout 60 wine "$probe_exe" click "$caption" "Exit The Program"
check "144 DPI: the program ends with exit code 0" ended "$dpi_run"
WINEPREFIX=$work/dpi-prefix wineserver -k 2>/dev/null || true

echo "windows smoke test: $passed passed, $failed failed"
if [ "$failed" -eq 0 ]; then
  echo "PASS windows smoke test"
else
  echo "FAIL windows smoke test"
  exit 1
fi
