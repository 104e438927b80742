#!/usr/bin/env bash
# scripts/check-includes.sh on a scratch copy of the repository's files: the tree as it is passes;
# each include planted below, pointing up a room (by a bare name, a room's folder or a path that
# climbs out of the folder), or naming what no room holds, makes it fail and name the file, the
# line and the room; an include that keeps to the rule still passes.
# Usage: check_includes_test.sh REPOSITORY
set -euo pipefail
repository=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The copy holds the files git would list (tracked or new, not ignored); a tree that is no checkout
# (such as the copy CI gives the ordinary user) is copied without its build folders.
copy=$work/copy
mkdir "$copy"
if git -C "$repository" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$repository" ls-files -z --cached --others --exclude-standard |
    (cd "$repository" && tar --null --files-from=- --ignore-failed-read -cf -) | tar -xf - -C "$copy"
else
  tar -C "$repository" --exclude='./build*' --exclude=./dist --exclude=./out -cf - . |
    tar -xf - -C "$copy"
fi
git -C "$copy" init -q
git -C "$copy" add -A

run_check() {
  set +e
  output=$(bash "$copy/scripts/check-includes.sh" 2>&1)
  status=$?
  set -e
}

run_check
[ "$status" -eq 0 ] || fail "the tree as it is: exit code $status: $output"
case "$output" in
  "includes: one way ("*) ;;
  *) fail "the tree as it is: $output" ;;
esac

# One planted line each: the file it goes into, the line, and what the report must say.
plants=(
  'transfer/errors.cpp|#include "commands.h"|transfer/errors.cpp:1: includes "commands.h" (in cli), which transfer may not use'
  'transfer/utf8.cpp|#include "../cli/commands.h"|transfer/utf8.cpp:1: includes "../cli/commands.h" (in cli), which transfer may not use'
  'platform/path_rules.cpp|#include "errors.h"|platform/path_rules.cpp:1: includes "errors.h" (in transfer), which platform may not use'
  'settings/ini_file.cpp|#include "form1_logic.h"|settings/ini_file.cpp:1: includes "form1_logic.h" (in app), which settings may not use'
  'app/cell_text.cpp|  #  include "unit1.h"|app/cell_text.cpp:1: includes "unit1.h" (in app/qt, app/win32), which app may not use'
  'app/qt/unit1.cpp|#include "dpi.h"|app/qt/unit1.cpp:1: includes "dpi.h" (in app/win32), which app/qt may not use'
  'cli/usage.cpp|#include "cell_text.h"|cli/usage.cpp:1: includes "cell_text.h" (in app), which cli may not use'
  'transfer/utf8.h|#include "platform/../settings/ini_file.h"|transfer/utf8.h:1: includes "platform/../settings/ini_file.h" (in settings), which transfer may not use'
  'tests/transfer/utf8_test.cpp|#include "printed_name.h"|tests/transfer/utf8_test.cpp:1: includes "printed_name.h" (in cli), which tests/transfer may not use'
  'tests/test_support.h|#include "settings_file.h"|tests/test_support.h:1: includes "settings_file.h" (in settings), which tests may not use'
  'tests/cli/cli_usage_test.cpp|#include "window_test_support.h"|tests/cli/cli_usage_test.cpp:1: includes "window_test_support.h" (in tests/qt), which tests/cli may not use'
  'fuzz/fuzz_settings.cpp|#include "application.h"|fuzz/fuzz_settings.cpp:1: includes "application.h" (in app/qt, app/win32), which fuzz may not use'
  'platform/staged_file.cpp|#include "test_support.h"|platform/staged_file.cpp:1: includes "test_support.h" (in tests), which platform may not use'
  'transfer/errors.h|#include "no_such_header.h"|transfer/errors.h:1: includes "no_such_header.h", which is no file git knows nor one the build makes'
)
for plant in "${plants[@]}"; do
  IFS='|' read -r file line expected <<<"$plant"
  [ -f "$copy/$file" ] || touch "$copy/$file"
  cp "$copy/$file" "$work/saved"
  { printf '%s\n' "$line"; cat "$work/saved"; } >"$copy/$file"
  git -C "$copy" add "$file"
  run_check
  [ "$status" -eq 1 ] || fail "$file, $line: exit code $status: $output"
  case "$output" in
    *"$expected"*"check-includes: 1 problem(s) with the one-way rule"*) ;;
    *) fail "$file, $line: not reported as expected ($expected): $output" ;;
  esac
  cp "$work/saved" "$copy/$file"
  git -C "$copy" add "$file"
done

# A file in a folder that is no room cannot be checked, so it fails too.
mkdir "$copy/tools"
echo '#include "errors.h"' >"$copy/tools/helper.cpp"
git -C "$copy" add tools/helper.cpp
run_check
[ "$status" -eq 1 ] || fail "a file in no room: exit code $status: $output"
case "$output" in
  *"tools/helper.cpp: in no room"*) ;;
  *) fail "a file in no room: not named: $output" ;;
esac
git -C "$copy" rm -q --cached tools/helper.cpp
rm -r "$copy/tools"

# Downward and sideways-within-a-room includes keep to the rule.
for file in cli/usage.cpp app/qt/unit1.cpp tests/qt/unit1_test.cpp bench/load_save_bench.cpp; do
  cp "$copy/$file" "$work/saved.$(basename "$file")"
done
sed -i '1i #include "settings_file.h"' "$copy/cli/usage.cpp"
sed -i '1i #include "platform/folder.h"' "$copy/app/qt/unit1.cpp"
sed -i '1i #include "unit1.h"' "$copy/tests/qt/unit1_test.cpp"
sed -i '1i #include "commands.h"' "$copy/bench/load_save_bench.cpp"
git -C "$copy" add -A
run_check
[ "$status" -eq 0 ] || fail "includes down the rooms: exit code $status: $output"

# Outside a checkout there is nothing to check, and that must not pass.
rm -rf "$copy/.git"
run_check
[ "$status" -ne 0 ] || fail "not a checkout: passed: $output"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
