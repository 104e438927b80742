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

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  # A minimal Debian has no sudo: say what is missing rather than fail on "sudo: not found".
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages: ${missing[*]}. Install them as root (apt-get install --no-install-recommends ${missing[*]}) or run this script as root; sudo is not installed." >&2
    exit 1
  fi
  sudo=(sudo)
fi
log=$(mktemp "${TMPDIR:-/tmp}/orva-install-packages.XXXXXX.log")
echo "Installing missing Debian packages (${#missing[@]}): ${missing[*]}"
if ! { "${sudo[@]}" apt-get update -qq &&
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "Installing the Debian packages failed; apt-get's output is above and in $log" >&2
  exit 1
fi
rm -f "$log"
