#!/usr/bin/env bash
# scripts/install-packages.sh run by an ordinary user: without sudo it names what is missing,
# with a command for root on a line of its own that installs no more than that, and fails before
# touching apt-get; with sudo it runs apt-get through it, keeping apt-get's output out of sight
# unless it fails, and says so when sudo itself refuses, with the same command for root.
# Then scripts/check-format.sh outside a checkout, which must fail rather than report "clean".
# Usage: setup_scripts_test.sh REPOSITORY
set -euo pipefail
repository=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# An ordinary user even when the suite runs as root.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

# A PATH with only what the script needs to find what is missing, and maybe a sudo that logs.
bin="$work/bin"
mkdir "$bin"
for tool in dpkg-query grep id mktemp cat rm; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
cp "$repository/scripts/install-packages.sh" "$work/"
missing_package=orva-no-such-package-$$

# The message of a script that cannot install: the missing package, why, and the command for root
# on a line of its own (to copy), all in short lines.
check_for_root() { # what, why, output
  local what=$1 why=$2 output=$3
  case "$output" in
    *"Missing Debian packages: $missing_package."*"$why"*"or run this script as root:"*) ;;
    *) fail "$what: the message does not name the package, why and the way out: $output" ;;
  esac
  printf '%s\n' "$output" | grep -qxF "  apt-get install --no-install-recommends $missing_package" ||
    fail "$what: the command is not on a line of its own: $output"
  [ "$(printf '%s\n' "$output" | awk 'length > 100' | wc -l)" -eq 0 ] ||
    fail "$what: a line longer than 100 characters: $output"
  case "$output" in
    *dpkg\ *|*"dpkg."*) fail "$what: an installed package was named: $output" ;;
  esac
}

# 1. No sudo: the message on stderr, exit 1, no attempt to install.
set +e
output=$(as_user env -i PATH="$bin" /bin/bash "$work/install-packages.sh" dpkg "$missing_package" 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "without sudo: exit code $status, expected 1"
[ "$(printf '%s\n' "$output" | wc -l)" -eq 4 ] || fail "without sudo: not four lines: $output"
check_for_root "without sudo" "sudo is not installed" "$output"

# 2. With sudo: apt-get runs through it, noninteractive even though sudo resets the environment;
# what apt-get prints stays out of sight.
cat >"$bin/sudo" <<SUDO
#!/bin/bash
printf '%s\n' "\$*" >>"$work/sudo.log"
echo "Selecting previously unselected package \$\$."
echo "debconf: delaying package configuration" >&2
case "\$*" in *fail-here*) echo "E: Unable to locate package fail-here" >&2; exit 100 ;; esac
SUDO
chmod 755 "$bin/sudo"
touch "$work/sudo.log"
chmod 666 "$work/sudo.log"
set +e
output=$(as_user env -i PATH="$bin" /bin/bash "$work/install-packages.sh" "$missing_package" 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || fail "with sudo: exit code $status: $output"
expected="apt-get update -qq
env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing_package"
[ "$(cat "$work/sudo.log")" = "$expected" ] || fail "with sudo: ran $(cat "$work/sudo.log")"
[ "$output" = "Installing missing Debian packages (1): $missing_package" ] ||
  fail "with sudo: printed more than one line: $output"

# 2b. apt-get fails: its output is shown after all, with where the log is kept, and exit 1.
mkdir -m 777 "$work/logs"
set +e
output=$(as_user env -i PATH="$bin" TMPDIR="$work/logs" /bin/bash "$work/install-packages.sh" fail-here 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "failing apt-get: exit code $status: $output"
case "$output" in
  *"Unable to locate package fail-here"*"Installing the Debian packages failed"*"$work/logs/orva-install-packages."*) ;;
  *) fail "failing apt-get: its output and the log are not shown: $output" ;;
esac
compgen -G "$work/logs/orva-install-packages.*.log" >/dev/null || fail "failing apt-get: no log kept"

# 2c. sudo refuses this user (not in the sudoers file): said so, with the command for root, and
# not taken for apt-get failing.
refusing_bin="$work/refusing-bin"
mkdir "$refusing_bin"
cp -P "$bin"/* "$refusing_bin/"
cat >"$refusing_bin/sudo" <<'SUDO'
#!/bin/bash
echo "$(id -un) is not in the sudoers file." >&2
exit 1
SUDO
chmod 755 "$refusing_bin/sudo"
set +e
output=$(as_user env -i PATH="$refusing_bin" TMPDIR="$work/logs" /bin/bash "$work/install-packages.sh" "$missing_package" 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "sudo refusing: exit code $status: $output"
case "$output" in
  *"is not in the sudoers file."*"sudo refused to run apt-get for "*) ;;
  *) fail "sudo refusing: neither sudo's message nor what failed is shown: $output" ;;
esac
check_for_root "sudo refusing" "sudo refused" "$output"
case "$output" in
  *"Installing the Debian packages failed"*) fail "sudo refusing: reported as apt-get failing: $output" ;;
esac

# 2d. apt-get itself ends with 1 while sudo lets the user in: that is apt-get failing.
letting_bin="$work/letting-bin"
mkdir "$letting_bin"
cp -P "$bin"/* "$letting_bin/"
cat >"$letting_bin/sudo" <<'SUDO'
#!/bin/bash
case "$*" in *install*) echo "E: Sub-process /usr/bin/dpkg returned an error code (1)" >&2; exit 1 ;; esac
exit 0
SUDO
chmod 755 "$letting_bin/sudo"
set +e
output=$(as_user env -i PATH="$letting_bin" TMPDIR="$work/logs" /bin/bash "$work/install-packages.sh" "$missing_package" 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "apt-get ending with 1: exit code $status: $output"
case "$output" in
  *"returned an error code (1)"*"Installing the Debian packages failed"*) ;;
  *) fail "apt-get ending with 1: not reported as apt-get failing: $output" ;;
esac
case "$output" in
  *"sudo refused"*) fail "apt-get ending with 1: taken for sudo refusing: $output" ;;
esac

# 3. Nothing missing: nothing printed, nothing run.
: >"$work/sudo.log"
output=$(as_user env -i PATH="$bin" /bin/bash "$work/install-packages.sh" dpkg 2>&1)
[ -z "$output" ] && [ ! -s "$work/sudo.log" ] || fail "nothing missing: printed '$output'"

# 4. The formatting check outside a checkout, and in a checkout that lists no C++ file. What it
# would install is scripts/install-deps.sh's business, done before the tests: the copy installs
# nothing, so the suite never stops to ask for a password.
mkdir -p "$work/copy"
cp -r "$repository/scripts" "$repository/.clang-format" "$work/copy/"
printf '#!/bin/bash\nexit 0\n' >"$work/copy/scripts/install-packages.sh"
for kind in "not a checkout" "empty checkout"; do
  [ "$kind" = "empty checkout" ] && git -C "$work/copy" init -q
  set +e
  output=$(bash "$work/copy/scripts/check-format.sh" 2>&1)
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "check-format, $kind: passed: $output"
  case "$output" in
    *clean*) fail "check-format, $kind: reported clean: $output" ;;
  esac
done

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
