#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet (apt-get as root, else sudo),
# without the packages they only recommend. apt-get's and dpkg's own output goes to a log, shown
# only when installing fails.
# Usage: scripts/install-packages.sh package...
set -euo pipefail

missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# What is missing and the command that installs it, on a line of its own to copy, when this
# script cannot run apt-get itself; the argument says why it cannot.
for_root() {
  echo "Missing Debian packages: ${missing[*]}."
  echo "$1."
  echo "Install them as root, or run this script as root:"
  echo "  apt-get install --no-install-recommends ${missing[*]}"
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  # A minimal Debian has no sudo: say what is missing rather than fail on "sudo: not found".
  if ! command -v sudo >/dev/null 2>&1; then
    for_root "sudo is not installed" >&2
    exit 1
  fi
  sudo=(sudo)
fi
log=$(mktemp "${TMPDIR:-/tmp}/orva-install-packages.XXXXXX.log")
echo "Installing missing Debian packages (${#missing[@]}): ${missing[*]}"
status=0
{ "${sudo[@]}" apt-get update -qq &&
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  # sudo ends with 1 when it refuses (a user not in the sudoers file, a wrong password), apt-get
  # with 100; and once sudo has let this user in, it lets it in again without asking.
  if [ ${#sudo[@]} -ne 0 ] && [ "$status" -eq 1 ] && ! sudo -n true 2>/dev/null; then
    for_root "sudo refused to run apt-get for $(id -un) (its message is above)" >&2
    rm -f "$log"
    exit 1
  fi
  echo "Installing the Debian packages failed; apt-get's output is above and in $log" >&2
  exit 1
fi
rm -f "$log"
