#!/usr/bin/env bash
# Makes the system users that tests run things as (no home, no login shell), if they are not
# there yet, and checks that each can be switched to. Test processes run in parallel, and other
# runs on the same machine may make the same users at the same moment, so the look-up and the
# making are one step under a lock, and useradd is tried again while another program holds the
# account files. Needs root; the users are kept for later runs.
# Usage: scripts/test-user.sh NAME...
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "test-user.sh: making a user needs root" >&2
  exit 1
fi
for tool in useradd runuser flock; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
    echo "test-user.sh: $tool is not installed, so no test user can be made" >&2
    exit 1
  fi
done
export PATH="$PATH:/usr/sbin:/sbin"

# Only root may make a file in /run, so no other user can hold this lock or plant it.
exec 9>/run/orva-test-users.lock
flock 9

for name in "$@"; do
  if ! getent passwd "$name" >/dev/null; then
    made=no
    error=""
    for _ in $(seq 50); do
      status=0
      error=$(useradd --system --no-create-home --shell /usr/sbin/nologin "$name" 2>&1) ||
        status=$?
      # 9: made meanwhile by a run that does not take this lock.
      if [ "$status" -eq 0 ] || [ "$status" -eq 9 ]; then
        made=yes
        break
      fi
      # 10: another program holds the account files; anything else will not get better.
      if [ "$status" -ne 10 ]; then break; fi
      sleep 0.2
    done
    if [ "$made" != yes ]; then
      echo "test-user.sh: could not make the user $name: $error" >&2
      exit 1
    fi
  fi
  # Complete only once the account can be switched to (its group and shadow entry are there).
  ready=no
  for _ in $(seq 50); do
    if runuser -u "$name" -- true 2>/dev/null; then
      ready=yes
      break
    fi
    sleep 0.2
  done
  if [ "$ready" != yes ]; then
    echo "test-user.sh: the user $name exists but cannot be switched to" >&2
    exit 1
  fi
done
