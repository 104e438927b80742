#!/usr/bin/env bash
# The man pages as man renders them: no warning from groff, and at any width from 40 to 120
# columns no line wider than the width (examples and file names included), and no word broken by
# hyphenation (key names such as BuildSystem, options and file names must read whole). A break at
# a hyphen the text itself holds ("half-written") is allowed.
# Usage: man_pages_test.sh PAGE...
set -uo pipefail
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
command -v man >/dev/null || {
  echo "FAIL: man is missing: install the Debian package man-db (scripts/install-deps.sh does)" >&2
  exit 1
}
export LC_ALL=C.UTF-8
for page in "$@"; do
  name=$(basename "$page")
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name: $warnings"
  for width in $(seq 40 120); do
    rendered=$(MANWIDTH=$width man -E UTF-8 -l "$page" 2>/dev/null | col -bx)
    [ -n "$rendered" ] || fail "$name at $width columns renders nothing"
    # Characters, not bytes: the locale is UTF-8.
    wide=$(grep -E "^.{$((width + 1))}" <<<"$rendered")
    [ -z "$wide" ] || fail "$name at $width columns has lines wider than that: $wide"
    # groff marks a hyphenation break with U+2010 HYPHEN; the text's own hyphens stay "-".
    broken=$(grep -E '[[:alnum:]]‐$' <<<"$rendered")
    [ -z "$broken" ] || fail "$name at $width columns breaks a word: $broken"
  done
done
if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: $# pages"
