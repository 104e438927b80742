#!/usr/bin/env bash
# scripts/test-user.sh called by many processes at once, as parallel tests do, for a user that is
# not there yet: every call succeeds, and only once the user exists and can be switched to.
# Needs root (exit 77, a skip, otherwise); the user made here is removed again.
# Usage: test_user_script_test.sh REPOSITORY
set -euo pipefail
repository=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "making a user needs root"
  exit 77
fi
name=orva-race-$$
work=$(mktemp -d)
cleanup() {
  userdel "$name" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

for i in $(seq 32); do
  (
    status=0
    bash "$repository/scripts/test-user.sh" "$name" >"$work/$i.out" 2>&1 || status=$?
    # What a caller does next: run something as that user.
    if [ "$status" -eq 0 ] && ! runuser -u "$name" -- true >>"$work/$i.out" 2>&1; then
      status=99
    fi
    echo "$status" >"$work/$i.status"
  ) &
done
wait
for i in $(seq 32); do
  status=$(cat "$work/$i.status")
  if [ "$status" -ne 0 ]; then
    echo "FAIL: call $i ended with $status: $(cat "$work/$i.out")"
    failures=$((failures + 1))
  fi
done
[ "$(getent passwd "$name" | cut -d: -f7)" = /usr/sbin/nologin ] || {
  echo "FAIL: $name is not a user without a login shell"
  failures=$((failures + 1))
}
[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
